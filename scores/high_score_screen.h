#pragma once
// The high-score table screen (its table and online list come later; the
// openers and the erase action already use these seams).
#include "toolkit/borderless_form.h"

namespace zunt {

class Program;

class HighScoreScreen : public ui::BorderlessForm {
    Q_OBJECT
public:
    explicit HighScoreScreen(Program& program);

    // Releases the run-time rows of the table and clears RowsExist.
    void ReleaseRows();

private:
    Program& program_;
};

} // namespace zunt
