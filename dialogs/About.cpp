#include "dialogs/About.h"

#include "app/program.h"

namespace zunt {

TForm6::TForm6(Program& program) : BorderlessForm("TForm6", QSize(394, 349)), program_(program) {}

} // namespace zunt
