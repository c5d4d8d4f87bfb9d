#include "app/application.h"

#include <QMessageBox>
#include <exception>

namespace zunt {

void ShowError(const QString& text) {
    QMessageBox::critical(nullptr, QStringLiteral("ZUNT"), text);
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowError(QStringLiteral("An unexpected error occurred."));
    }
    return false;
}

} // namespace zunt
