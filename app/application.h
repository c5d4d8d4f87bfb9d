#pragma once
// The program's application object: an error that escapes an event handler
// is shown in the standard error dialog and the message loop goes on.
#include <QApplication>

namespace zunt {

class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// The standard error dialog; the text also goes to standard error.
void ShowError(const QString& text);

} // namespace zunt
