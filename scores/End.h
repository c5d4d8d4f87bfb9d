#pragma once
// The end-of-round screen.
#include "toolkit/borderless_form.h"

namespace zunt {

class Program;

class TForm4 : public ui::BorderlessForm {
    Q_OBJECT
public:
    explicit TForm4(Program& program);

    // Appends the running game to the high-score file of the current language
    // (once per game, however often it is called).
    void Edit1Exit();

private:
    Program& program_;
};

} // namespace zunt
