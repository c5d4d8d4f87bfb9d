// SPDX-License-Identifier: MIT
#include "toolkit/error_display.h"

#include <QMessageBox>
#include <cstdio>

namespace zunt::ui {

// Writes and flushes the text to standard error before opening the modal box, which blocks until
// it is dismissed.
void ShowError(const QString& text) {
    std::fprintf(stderr, "zunt: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
    QMessageBox::critical(nullptr, QString::fromUtf8("ZUNT – Error"), text);
}

} // namespace zunt::ui
