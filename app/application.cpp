// SPDX-License-Identifier: MIT
#include "app/application.h"

#include "toolkit/error_display.h"

#include <exception>

namespace zunt {

// Names the program for the desktop and catches exceptions that leave an event handler, so that
// they never unwind through the toolkit's event loop.
void SetDesktopIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("org.zunt.Zunt"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zunt.Zunt"));
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ui::ShowError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ui::ShowError(QStringLiteral("An unexpected error occurred."));
    }
    // Reached after a caught exception: the event counts as not handled.
    return false;
}

} // namespace zunt
