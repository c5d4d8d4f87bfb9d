#include "game/Play.h"

#include "app/program.h"

namespace zunt {

TForm2::TForm2(Program& program) : BorderlessForm("TForm2", QSize(680, 512)), program_(program) {}

} // namespace zunt
