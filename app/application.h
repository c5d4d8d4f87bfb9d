#pragma once
// The program's application object: an error that escapes an event handler
// is shown in the standard error display and the message loop goes on.
#include <QApplication>

namespace zunt {

class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace zunt
