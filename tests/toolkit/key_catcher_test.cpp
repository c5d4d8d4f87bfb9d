// SPDX-License-Identifier: MIT
// A key catcher's cursor lies outside its screen and never blinks, so an idle
// screen is not woken for it; every other field blinks as the desktop says,
// however the focus went between them.
#include "toolkit/borderless_form.h"
#include "toolkit/key_catcher.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <QTest>

using namespace zunt::ui;

// Walks the keyboard focus through a table of steps over two windows and, after each one, compares
// the application-wide cursor flash time with the value read at the start. The steps build on each
// other: each begins with the focus where the last one left it.
class KeyCatcherTest : public QObject {
    Q_OBJECT

private slots:
    void onlyTheCatchersCursorStopsBlinking() {
        QStyleHints* hints = QGuiApplication::styleHints();
        const int desktop = hints->cursorFlashTime();
        // With a desktop value of 0, the two expected results would be equal and the steps could
        // prove nothing.
        QVERIFY(desktop > 0);

        BorderlessForm first("first", "first", QSize(300, 200));
        first.placeAt(100, 100);
        auto* field = new QLineEdit(&first);
        field->setGeometry(10, 40, 120, 21);
        auto* catcher = new KeyCatcher(&first, "catcher", QPoint(400, 40));
        auto* otherCatcher = new KeyCatcher(&first, "otherCatcher", QPoint(400, 80));
        BorderlessForm second("second", "second", QSize(300, 200));
        second.placeAt(500, 100);
        auto* secondCatcher = new KeyCatcher(&second, "secondCatcher", QPoint(400, 40));
        first.showActive();
        QVERIFY(QTest::qWaitForWindowActive(&first));

        struct Step {
            const char* what;
            std::function<void()> act;
            int flashTime; // -1: the desktop's
        };
        const Step steps[] = {
            {"catcher", [&] { catcher->setFocus(Qt::TabFocusReason); }, 0},
            {"field", [&] { field->setFocus(Qt::TabFocusReason); }, -1},
            {"catcher again", [&] { catcher->setFocus(Qt::TabFocusReason); }, 0},
            {"catcher to catcher", [&] { otherCatcher->setFocus(Qt::TabFocusReason); }, 0},
            {"another window's catcher",
             [&] {
                 // The second window is not active yet, so this only marks which child gets the
                 // focus once the window is activated.
                 secondCatcher->setFocus();
                 second.showActive();
                 QVERIFY(QTest::qWaitForWindowActive(&second));
             },
             0},
            {"back to the field",
             [&] {
                 second.hide();
                 first.activateWindow();
                 QVERIFY(QTest::qWaitForWindowActive(&first));
                 // The first window still remembers otherCatcher as its focus widget, so
                 // activating it alone would not bring the field back.
                 field->setFocus(Qt::TabFocusReason);
             },
             -1},
        };
        for (const Step& s : steps) {
            s.act();
            // Polls, as focus changes may arrive through later events; with a desktop time of
            // 1000, -1 expects 1000 and 0 expects 0.
            QTRY_COMPARE_WITH_TIMEOUT(hints->cursorFlashTime(), s.flashTime < 0 ? desktop : 0,
                                      5000);
        }
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    KeyCatcherTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "key_catcher_test.moc"
