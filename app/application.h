// SPDX-License-Identifier: MIT
#pragma once
// The program's application object: an error that escapes an event handler
// is shown in the standard error display and the message loop goes on.
#include <QApplication>

namespace zunt {

// The program's name on the desktop: the menu entry's id, so that the window
// class and the application id match it and a dock groups the game's windows
// with its launcher. Set before the application object is made.
void SetDesktopIdentity();

class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace zunt
