// SPDX-License-Identifier: MIT
// The yardstick of the start-up benchmark: a bare Qt program that shows one
// JPEG in a frameless window and ends once its first frame is painted (with
// BARE_FRAME_STAY set it stays, for the watches and memory figures).
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

class Picture : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* e) override {
        QLabel::paintEvent(e);
        if (qEnvironmentVariableIsSet("BARE_FRAME_STAY"))
            return;
        QTimer::singleShot(0, [] {
            std::fflush(nullptr);
            _exit(0);
        });
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    Picture w(nullptr, Qt::Window | Qt::FramelessWindowHint);
    w.setPixmap(QPixmap(QString::fromLocal8Bit(argv[1])));
    w.setFixedSize(680, 512);
    w.setWindowTitle(QStringLiteral("Bare"));
    w.move(150, 100);
    w.show();
    return app.exec();
}
