/*
 * Hands the borderless base its names and size and keeps a program reference.
 */
#include "scores/high_score_screen.h"

#include "app/program.h"

namespace zunt {

HighScoreScreen::HighScoreScreen(Program& program)
    : BorderlessForm("HighScoreScreen", "Form5", QSize(466, 512)), program_(program) {}

void HighScoreScreen::ReleaseRows() {}

} // namespace zunt
