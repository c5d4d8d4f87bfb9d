#pragma once
#include "toolkit/borderless_form.h"

namespace zunt {

class Program;

class TForm2 : public ui::BorderlessForm {
    Q_OBJECT
public:
    explicit TForm2(Program& program);

private:
    Program& program_;
};

} // namespace zunt
