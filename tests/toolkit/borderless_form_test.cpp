// SPDX-License-Identifier: MIT
// The toolkit's windows under a real window manager (openbox): which one the
// desktop and the program count as active when windows hand over to each other.
#include "support/desktop_tool.h"
#include "toolkit/borderless_form.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

using namespace zunt;

namespace {

QString Name(const QWidget* w) {
    return w ? w->objectName() : QStringLiteral("none");
}

bool WaitActive(QWidget* w) {
    return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 15000);
}

// Until the X server has handled every request so far and its answers are in.
void XRoundTrip() {
    QCoreApplication::processEvents();
    zunt::test::RunTool(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    QCoreApplication::processEvents();
}

} // namespace

class BorderlessFormTest : public QObject {
    Q_OBJECT

private slots:
    // A screen comes back while another is shown and hidden again in the same
    // moment (the main menu on the way from one game to the next): the screen
    // left on the desktop is the active one and keeps the keys, however late
    // the window manager answers.
    void aWindowShownInPassingDoesNotKeepTheActivation() {
        ui::BorderlessForm game("game", "game", QSize(300, 200));
        ui::BorderlessForm menu("menu", "menu", QSize(300, 200));
        ui::BorderlessForm box("box", "box", QSize(150, 100), ui::BorderlessForm::Kind::Alert);
        game.showActive();
        QVERIFY(WaitActive(&game));
        for (int round = 0; round < 5; ++round) {
            // The question over the game, answered by starting the next one.
            box.stayAbove(&game);
            box.showActive();
            game.disableFor(&box);
            QVERIFY2(WaitActive(&box), qPrintable(Name(QApplication::activeWindow())));
            menu.showActive();
            game.setEnabled(true);
            game.hide();
            box.hide();
            game.showActive();
            menu.hide();
            QVERIFY2(WaitActive(&game), qPrintable(Name(QApplication::activeWindow())));
            // Whatever the window manager still had to say has arrived.
            for (int k = 0; k < 3; ++k)
                XRoundTrip();
            QTest::qWait(200);
            QVERIFY2(QApplication::activeWindow() == &game,
                     qPrintable(Name(QApplication::activeWindow())));
            QVERIFY(QGuiApplication::focusWindow() == game.windowHandle());
        }
    }
};

QTEST_MAIN(BorderlessFormTest)
#include "borderless_form_test.moc"
