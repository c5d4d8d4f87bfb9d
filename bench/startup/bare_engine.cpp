// SPDX-License-Identifier: MIT
// The memory yardstick of the start-up benchmark: the least program that
// shows one page in a QWebEngineView, with the game's engine settings made
// before the application object, in a frameless window where the game shows
// its account page (680 x 486 at 150, 126). It stays until it is ended.
// With a folder, its page keeps its cookies and site storage there in a
// store made as the game makes its own.
// Usage: bare_engine URL [STORE_FOLDER]
#include "toolkit/webengine/engine_settings.h"

#include <QApplication>
#include <QDir>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    zunt::ui::ChooseEngineSettings();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    view.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    view.setWindowTitle(QStringLiteral("BareEngine"));
    if (argc > 2) {
        const QString folder = QString::fromLocal8Bit(argv[2]);
        QDir().mkpath(folder);
        view.setPage(new QWebEnginePage(zunt::ui::OpenStoreProfile(folder), &view));
    }
    view.setGeometry(150, 126, 680, 486);
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    view.show();
    return app.exec();
}
