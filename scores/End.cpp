#include "scores/End.h"

#include "app/program.h"

namespace zunt {

TForm4::TForm4(Program& program) : BorderlessForm("TForm4", QSize(680, 512)), program_(program) {}

void TForm4::Edit1Exit() {}

} // namespace zunt
