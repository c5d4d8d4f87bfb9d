/*
 * Builds a borderless 466 by 512 form holding a program reference.
 */
#include "scores/Score.h"

#include "app/program.h"

namespace zunt {

TForm5::TForm5(Program& program) : BorderlessForm("TForm5", QSize(466, 512)), program_(program) {}

void TForm5::ReleaseRows() {}

} // namespace zunt
