// SPDX-License-Identifier: MIT
#pragma once
// The standard error display: a failure the program does not handle itself.
#include <QString>

namespace zunt::ui {

// Shows the text in the standard error dialog; the text also goes to
// standard error, for whoever started the program from a terminal.
void ShowError(const QString& text);

} // namespace zunt::ui
