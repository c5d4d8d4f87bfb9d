// SPDX-License-Identifier: MIT
// The game on a real desktop: the window manager (openbox, focus and raise on
// click) sees its windows, a real pointer clicks them and a real keyboard
// types into them (xdotool through the X server).
#include "support/box_texts.h"
#include "support/closed_port.h"
#include "support/desktop_process.h"
#include "support/ui_harness.h"

#include "app/application.h"
#include "screens/about_screen.h"
#include "screens/end_screen.h"
#include "screens/high_score_screen.h"
#include "screens/main_menu.h"
#include "screens/message_box.h"
#include "screens/options_screen.h"
#include "screens/play_screen.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"
#include "toolkit/web_view.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>

using namespace zunt;
using namespace zunt::test;

namespace {

QString Id(const QWidget* w) {
    return QString::number(w->winId());
}

// One property of a window as xprop prints it ("NAME(TYPE) = value").
QString Property(const QWidget* w, const char* name) {
    QProcess xprop;
    xprop.start("xprop", {"-id", Id(w), name});
    xprop.waitForFinished(5000);
    return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
}

// The program's windows as the window manager stacks them, bottom first.
QList<WId> Stacking() {
    QProcess xprop;
    xprop.start("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    xprop.waitForFinished(5000);
    QList<WId> ids;
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    for (const QRegularExpressionMatch& m : QRegularExpression("0x[0-9a-f]+").globalMatch(out))
        ids << m.captured().toULongLong(nullptr, 16);
    return ids;
}

bool Above(const QWidget* upper, const QWidget* lower) {
    const QList<WId> order = Stacking();
    const qsizetype u = order.indexOf(upper->winId());
    const qsizetype l = order.indexOf(lower->winId());
    return u >= 0 && l >= 0 && u > l;
}

// A click of the real pointer at a point of a window, through the window
// manager (which raises and focuses what is clicked).
void ClickOn(const QWidget* w, QPoint at) {
    const QPoint g = w->mapToGlobal(at);
    Xdotool({"mousemove", "--sync", QString::number(g.x()), QString::number(g.y())});
    Xdotool({"click", "1"});
    XRoundTrip();
}

// A key of the real keyboard: it goes to the window that has the focus.
void Key(const char* key) {
    Xdotool({"key", key});
    XRoundTrip();
}

void TypeOnKeyboard(const QString& text) {
    Xdotool({"type", "--delay", "30", text});
    XRoundTrip();
}

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// One entry of a high-score file, scrambled as the game stores it.
std::string ScoreLine(const char* plain) {
    return ScrambleLine(Bytes(plain)) + "\r\n";
}

} // namespace

class DesktopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::WebView::StartEngine(); }

    // A click on the screen a box has disabled leaves the box on top of it,
    // and the box still answers the keyboard.
    void clickOnTheRaiserLeavesTheBoxOnTop_data() {
        QTest::addColumn<QString>("raiser");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("NoNet over the main menu") << "menu" << QByteArray("Return");
        QTest::newRow("erase question over the high-score screen")
            << "highScores" << QByteArray("Escape");
    }
    void clickOnTheRaiserLeavesTheBoxOnTop() {
        QFETCH(QString, raiser);
        QFETCH(QByteArray, answer);
        Harness h;
        h.write("Class1.zunt", ScoreLine("20$^$20^*^01$^$Cyd"));
        Program& p = h.create();
        p.accountCheckDone = true; // no account check: no notice of its own
        h.start();
        ZUNT_VERIFY_ACTIVE(p.menu);
        QWidget* raised = p.menu;
        if (raiser == "menu") {
            p.menu->RaiseNotice(MainNotice::SiteUnreachable);
        } else {
            Click(p.menu->highScoreImage);
            ZUNT_VERIFY_ACTIVE(p.highScores);
            Click(p.highScores->resetImage);
            raised = p.highScores;
        }
        ZUNT_VERIFY_ACTIVE(p.box);
        const QPoint boxAt = p.box->pos();
        // Beside the box, on the raiser's parchment; then on the main menu,
        // which every box disables.
        ClickOn(raised, QPoint(raised->width() - 12, 60));
        ClickOn(p.menu, QPoint(20, 480));
        ZUNT_VERIFY_ACTIVE(p.box);
        QVERIFY(Above(p.box, raised));
        QVERIFY(Above(p.box, p.menu));
        if (raised != p.menu)
            QVERIFY2(Above(raised, p.menu), "the high-score screen went behind the main menu");
        QCOMPARE(p.box->pos(), boxAt);
        QVERIFY(!raised->isEnabled());
        Key(answer.constData());
        QTRY_VERIFY(!p.box->isVisible());
        QVERIFY(raised->isEnabled() && p.menu->isEnabled());
        QVERIFY(h.exists("Class1.zunt")); // Esc said No to the erase
    }

    // Titles in the player's language; one window class, the menu entry's
    // id; the dialogs stay above their openers and keep off the task bar.
    void titlesAndWindowClass_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("titles"); // options, high scores, about, box
        QTest::newRow("English") << "1"
                                 << QStringList{U("ZUNT – Options"), U("ZUNT – High Score"),
                                                U("ZUNT – About"), U("ZUNT – Message")};
        QTest::newRow("Bulgarian") << "2"
                                   << QStringList{U("ZUNT – Настройки"), U("ZUNT – Класация"),
                                                  U("ZUNT – Автор"), U("ZUNT – Съобщение")};
    }
    void titlesAndWindowClass() {
        QFETCH(QString, language);
        QFETCH(QStringList, titles);
        Harness h(DefaultOptions(language.toLatin1().constData()));
        Program& p = h.create();
        p.accountCheckDone = true; // no account check: no notice of its own
        h.start();
        ZUNT_VERIFY_ACTIVE(p.menu);
        Click(p.menu->optionsImage);
        QTRY_VERIFY(p.options->isVisible());
        Click(p.menu->highScoreImage);
        QTRY_VERIFY(p.highScores->isVisible());
        Click(p.menu->aboutImage);
        QTRY_VERIFY(p.about->isVisible());
        p.menu->RaiseNotice(MainNotice::NameHasDelimiter);
        ZUNT_VERIFY_ACTIVE(p.box);

        QCOMPARE(Property(p.menu, "_NET_WM_NAME"), QString("_NET_WM_NAME(UTF8_STRING) = \"ZUNT\""));
        QCOMPARE(p.play->windowTitle(), QString("ZUNT"));
        QCOMPARE(p.end->windowTitle(), QString("ZUNT"));
        const QList<ui::BorderlessForm*> dialogs = {p.options, p.highScores, p.about, p.box};
        for (int k = 0; k < dialogs.size(); ++k) {
            QCOMPARE(Property(dialogs[k], "_NET_WM_NAME"),
                     QString("_NET_WM_NAME(UTF8_STRING) = \"%1\"").arg(titles[k]));
            QCOMPARE(Property(dialogs[k], "WM_TRANSIENT_FOR")
                         .section('#', 1)
                         .trimmed()
                         .toULongLong(nullptr, 16),
                     p.menu->winId());
            QVERIFY(Property(dialogs[k], "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR"));
        }
        QVERIFY(!Property(p.menu, "_NET_WM_STATE").contains("SKIP_TASKBAR"));
        QVERIFY(Property(p.menu, "WM_TRANSIENT_FOR").contains("not found"));
        for (QWidget* w : {static_cast<QWidget*>(p.menu), static_cast<QWidget*>(p.box)})
            QVERIFY2(Property(w, "WM_CLASS").endsWith("\"org.zunt.Zunt\""),
                     qPrintable(Property(w, "WM_CLASS")));
    }

    // Minimised with the high-score and options screens open, the program
    // comes back whole when the main menu is restored as a task bar does.
    void restoringOneWindowBringsBackEveryScreen() {
        Harness h;
        Program& p = h.create();
        p.accountCheckDone = true; // no account check: no notice of its own
        h.start();
        ZUNT_VERIFY_ACTIVE(p.menu);
        Click(p.menu->optionsImage);
        ZUNT_VERIFY_ACTIVE(p.options);
        Click(p.menu->highScoreImage);
        ZUNT_VERIFY_ACTIVE(p.highScores);
        ClickOn(p.menu, p.menu->minimiseImage->geometry().center());
        QTRY_VERIFY(p.menu->isMinimized() && p.options->isMinimized() &&
                    p.highScores->isMinimized());
        Xdotool({"windowactivate", Id(p.menu)});
        QTRY_VERIFY(!p.menu->isMinimized());
        QTRY_VERIFY(!p.options->isMinimized() && !p.highScores->isMinimized());
        QTRY_VERIFY(Above(p.highScores, p.menu) && Above(p.options, p.menu));
        QVERIFY(!p.menu->closeImage->isEnabled());
        ClickOn(p.highScores, p.highScores->closeImage->geometry().center());
        QTRY_VERIFY(!p.highScores->isVisible());
        QVERIFY(p.menu->closeImage->isEnabled());
    }

    // The opener of a screen that is minimised restores it and brings it
    // forward.
    void openerRestoresAMinimisedScreen() {
        Harness h;
        Program& p = h.create();
        p.accountCheckDone = true; // no account check: no notice of its own
        h.start();
        ZUNT_VERIFY_ACTIVE(p.menu);
        Click(p.menu->highScoreImage);
        ZUNT_VERIFY_ACTIVE(p.highScores);
        ClickOn(p.menu, p.menu->minimiseImage->geometry().center());
        QTRY_VERIFY(p.menu->isMinimized() && p.highScores->isMinimized());
        // A screen reader can press the menu's High Score while it is down.
        p.menu->highScoreImage->press();
        QTRY_VERIFY(!p.highScores->isMinimized() && !p.menu->isMinimized());
        ZUNT_VERIFY_ACTIVE(p.highScores);
        QVERIFY(Above(p.highScores, p.menu));
    }

    // The mark is on New Game from the start; Tab and Shift+Tab move it
    // through the menu in the order it is shown, and Space presses the
    // marked picture as Enter does.
    void tabShiftTabAndSpaceOnTheMainMenu() {
        Harness h;
        Program& p = h.create();
        p.accountCheckDone = true; // no account check: no notice of its own
        h.start();
        ZUNT_VERIFY_ACTIVE(p.menu);
        QTRY_VERIFY(p.menu->newGameImage->showsFocusMark());
        Key("Tab");
        Key("Tab");
        QTRY_VERIFY(p.menu->optionsImage->showsFocusMark());
        QVERIFY(!p.menu->newGameImage->showsFocusMark());
        Key("shift+Tab");
        QTRY_VERIFY(p.menu->hangFriendImage->showsFocusMark());
        QVERIFY(!p.menu->optionsImage->showsFocusMark());
        Key("space");
        QTRY_VERIFY(p.menu->entryField->isVisible());
        QCOMPARE(p.entryMode, EntryMode::SecretWord);
        QCOMPARE(p.menu->entryField->echoMode(), QLineEdit::Password);
        QVERIFY(!p.options->isVisible());
    }

    // A whole game without a mouse: the offline notice closed by Enter, New
    // Game marked from the start and pressed by Enter, the name typed into
    // the field that takes the focus, a word guessed by typed letters (also
    // while a picture button has the focus), the game left through the box
    // by keys.
    void wholeGameByKeyboard() {
        Harness h;
        h.writeWords("Words1.zunt", {"PLANET", "PLANET", "PLANET", "PLANET"});
        h.build.siteBaseUrl = ClosedPortUrl();
        Program& p = h.create();
        h.start();
        QTRY_VERIFY_WITH_TIMEOUT(p.box->isVisible() && p.box->code() == "NoNet", 40000);
        ZUNT_VERIFY_ACTIVE(p.box);
        Key("Return");
        QTRY_VERIFY(!p.box->isVisible());
        ZUNT_VERIFY_ACTIVE(p.menu);

        // The keyboard's place is marked on New Game, the notice once closed.
        QTRY_VERIFY(p.menu->newGameImage->showsFocusMark());
        Key("Return");
        QTRY_VERIFY(p.menu->entryField->isVisible());
        QTRY_VERIFY(p.menu->entryField->hasFocus()); // the name goes straight in
        TypeOnKeyboard("Kay");
        QCOMPARE(p.menu->entryField->text(), QString("Kay"));
        Key("Return");
        ZUNT_VERIFY_ACTIVE(p.play);
        p.play->clockTimer->stop();
        TypeOnKeyboard("l");
        // A picture button with the focus lets the letters through.
        Key("Tab");
        QTRY_VERIFY(p.play->fileHead->showsFocusMark());
        TypeOnKeyboard("zane");
        ZUNT_VERIFY_ACTIVE(p.end);
        QCOMPARE(p.end->outcomeLabel->text(), QString("You Win!"));
        QCOMPARE(p.round.Mistakes, 1);

        // Esc: the quit question; Enter: yes; Esc: no upload; the game is kept.
        Key("Escape");
        ZUNT_VERIFY_ACTIVE(p.box);
        QCOMPARE(p.box->code(), std::string("terminate4"));
        Key("Return");
        QTRY_COMPARE(p.box->state(), MessageBoxState::UploadOffered);
        Key("Escape");
        QTRY_VERIFY(h.endCode.has_value());
        const auto scores = h.read("Class1.zunt");
        QVERIFY(scores && !scores->empty());
        QCOMPARE(UnscrambleLine(scores->substr(0, scores->find('\r'))).substr(0, 10),
                 Bytes("19$^$19^*^"));
    }
};

int main(int argc, char** argv) {
    // As the game names itself on the desktop, before the application exists.
    zunt::SetDesktopIdentity();
    QApplication app(argc, argv);
    DesktopTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "desktop_test.moc"
