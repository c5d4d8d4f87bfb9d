#include "app/application.h"

#include <QMessageBox>
#include <cstdio>
#include <exception>

namespace zunt {

void ShowError(const QString& text) {
    // Also for whoever started the program from a terminal.
    std::fprintf(stderr, "zunt: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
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
