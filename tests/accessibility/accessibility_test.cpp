// SPDX-License-Identifier: MIT
// What a screen reader finds on the screens, read through QAccessible as
// Orca reads it: picture buttons, title-bar images, letter keys and the
// masked word carry names and roles in the player's language.
#include "support/ui_harness.h"

#include "screens/about_screen.h"
#include "screens/end_screen.h"
#include "screens/high_score_screen.h"
#include "screens/keyboard.h"
#include "screens/main_menu.h"
#include "screens/message_box.h"
#include "screens/options_screen.h"
#include "screens/play_screen.h"
#include "toolkit/image_list.h"
#include "toolkit/picture_image.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QTimer>

using namespace zunt;
using namespace zunt::test;

namespace {

// Waits for the program's own activation of a window; never asks for it.
bool Active(QWidget* w) {
    return WaitActive(w);
}

QString Name(QObject* o) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
    // An object without an interface gives a text that matches no expected name, so the comparison
    // fails with a readable reason instead of a null access.
    return a ? a->text(QAccessible::Name) : QStringLiteral("(no interface)");
}

QAccessible::Role Role(QObject* o) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
    return a ? a->role() : QAccessible::NoRole;
}

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

// Qt Test runs the private slots in turn; a slot with a `_data` twin runs once for each row the
// twin adds. Tests that need the program make their own Harness, so no test builds on the windows
// of another.
class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The interfaces exist once something asks for them, as Orca does.
        QAccessible::setActive(true);
    }

    // Each window says what it is from the moment it is made: the screens
    // are frames, the dialogs dialogs, the message box an alert.
    void windowsSayWhatTheyAre() {
        Harness h;
        Program& p = h.create();
        // The program is created but not started here, so the roles must already hold before any
        // screen has been shown.
        const struct {
            QWidget* window;
            QAccessible::Role role;
        } windows[] = {
            {p.menu, QAccessible::Window},       {p.play, QAccessible::Window},
            {p.end, QAccessible::Window},        {p.options, QAccessible::Dialog},
            {p.highScores, QAccessible::Dialog}, {p.about, QAccessible::Dialog},
            {p.box, QAccessible::AlertMessage},
        };
        // The failure message gives the window's object name and both roles as numbers, since the
        // loop alone would not tell which row failed.
        for (const auto& w : windows)
            QVERIFY2(Role(w.window) == w.role, qPrintable(QString("%1: role %2, not %3")
                                                              .arg(w.window->objectName())
                                                              .arg(int(Role(w.window)))
                                                              .arg(int(w.role))));
    }

    void mainMenuSpeaksThePlayersLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("buttons");  // the six menu images, then Enter
        QTest::addColumn<QStringList>("titleBar"); // tray, minimise, close
        QTest::newRow("English") << "1" << QStringList{"New Game",   "Hang a Friend", "Options",
                                                       "High Score", "About",         "Exit",
                                                       "Enter"}
                                 << QStringList{"Minimize to SysTry", "Minimize", "Close"};
        QTest::newRow("Bulgarian")
            << "2" << QStringList{U("Нова игра"), U("Обеси приятел"), U("Настройки"), U("Класация"),
                                  U("Автор"),     U("Изход"),         U("Въведи")}
            << QStringList{U("Скрий"), U("Минимизирай"), U("Затвори")};
    }
    void mainMenuSpeaksThePlayersLanguage() {
        QFETCH(QString, language);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, titleBar);
        // The language row value ("1" or "2") goes into the options before the program is created,
        // so the names are read from a program that started in that language.
        Harness h(DefaultOptions(language.toLatin1().constData()));
        Program& p = h.create();
        h.start();
        QVERIFY(Active(p.menu));
        MainMenu& m = *p.menu;
        // The order must follow the `buttons` column: image k is compared with name k, so moving
        // one means moving the other in both rows.
        const QList<ui::PictureImage*> images = {
            m.newGameImage, m.hangFriendImage, m.optionsImage, m.highScoreImage,
            m.aboutImage,   m.exitImage,       m.enterImage};
        for (int k = 0; k < images.size(); ++k) {
            QCOMPARE(Name(images[k]), buttons[k]);
            QCOMPARE(Role(images[k]), QAccessible::Button);
        }
        // The pointer over a button changes its picture, not its name.
        const QImage normal = m.optionsImage->picture().toImage();
        // The signal is emitted directly, so the test does not depend on where the real pointer
        // is. The changed picture is checked first; without that, an unchanged name would prove
        // nothing. optionsImage is entry 2 of the list above, hence `buttons[2]`.
        emit m.optionsImage->mouseEnter();
        QVERIFY(m.optionsImage->picture().toImage() != normal);
        QCOMPARE(Name(m.optionsImage), buttons[2]);
        const QList<ui::PictureImage*> bar = {m.trayImage, m.minimiseImage, m.closeImage};
        for (int k = 0; k < bar.size(); ++k) {
            QCOMPARE(Name(bar[k]), titleBar[k]);
            QCOMPARE(Role(bar[k]), QAccessible::Button);
        }
        // A picture that does nothing when clicked is a graphic, not a button.
        QCOMPARE(Role(m.topLine), QAccessible::Graphic);
    }

    // A screen reader presses a picture button through its action: the
    // options image opens the options screen as a click does.
    void pictureButtonCanBePressedByTheScreenReader() {
        Harness h;
        Program& p = h.create();
        h.start();
        QVERIFY(Active(p.menu));
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(p.menu->optionsImage);
        // Both the interface and its action part are checked, because the lines below use them
        // without a further test.
        QVERIFY(a && a->actionInterface());
        QVERIFY(a->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        // Only the accessibility action is used, no mouse event. The wait that follows allows for
        // a screen that opens after doAction has returned.
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(p.options->isVisible());
    }

    void playScreenSpellsTheWordAndNamesTheKeys_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("guess");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("keyName");
        // The first and last letters are shown from the start. The guess occurs once in the word,
        // so exactly one blank turns into a letter: in SATURN the A fills the second place.
        QTest::newRow("English") << "1"
                                 << "SATURN"
                                 << "A"
                                 << "S, blank, blank, blank, blank, N"
                                 << "S, A, blank, blank, blank, N"
                                 << "letter A";
        QTest::newRow("Bulgarian")
            << "2" << U("БЕСИЛО") << U("Е") << U("Б, празно, празно, празно, празно, О")
            << U("Б, Е, празно, празно, празно, О") << U("буква Е");
    }
    void playScreenSpellsTheWordAndNamesTheKeys() {
        QFETCH(QString, language);
        QFETCH(QString, word);
        QFETCH(QString, guess);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, keyName);
        Harness h(DefaultOptions(language.toLatin1().constData()));
        Program& p = h.create();
        h.start();
        QVERIFY(Active(p.menu));
        // The round is set up by hand instead of through the menu's name entry. The fixed word has
        // to be in place before the play screen is shown, as the spelling expected below depends
        // on it.
        p.session = GameSession{"Tester", 0.0f, 0.0f};
        p.entryMode = EntryMode::PlayerName;
        p.pendingWord = ui::ToCp1251(word);
        p.round.ElapsedSeconds = 0;
        p.play->showActive();
        p.menu->hide();
        QVERIFY(Active(p.play));
        // With the clock stopped, no tick can change the round while the names are compared.
        p.play->clockTimer->stop();

        QCOMPARE(Name(p.play->wordLabel), before);
        // Keys are looked up by their Windows-1251 byte. The cast matters where char is signed:
        // the Cyrillic Е is 0xC5, which would otherwise be the negative number -59.
        LetterKey* key = p.play->keyboards().button(std::uint8_t(ui::ToCp1251(guess)[0]));
        QVERIFY(key);
        QCOMPARE(Name(key), keyName);
        QCOMPARE(Role(key), QAccessible::Button);
        Click(key);
        // Retried for a while, so the label may be updated after the click has been handled.
        QTRY_COMPARE(Name(p.play->wordLabel), after);
        // Every key of the visible keyboard has a name of its own.
        QSet<QString> names;
        // A set keeps equal names once, so two keys with the same name, or several without one,
        // would make the count too small. Keys whose parent is hidden are left out, so only the
        // keyboard on show is counted.
        for (LetterKey* k : p.play->keyboards().buttons())
            if (k->parentWidget()->isVisible())
                names.insert(Name(k));
        // 26 letters of the Latin alphabet, 30 of the Bulgarian one.
        QCOMPARE(names.size(), language == "1" ? 26 : 30);
        QCOMPARE(Name(p.play->closeImage), language == "1" ? QString("Close") : U("Затвори"));
    }

    void spokenWord_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("spoken");
        // In the shown text a blank follows each character. That blank is not spoken, while an
        // underscore is spoken as "blank".
        QTest::newRow("letters and blanks") << "S _ N _ "
                                            << "S, blank, N, blank";
        // The gap between the words is four blanks wide, yet it is spoken as a single "space".
        QTest::newRow("two words") << "A _    _ B "
                                   << "A, blank, space, blank, B";
        QTest::newRow("hyphen") << "X - _ Y "
                                << "X, hyphen, blank, Y";
        // Rows differ only in the text passed in, so the spoken language has to come from the
        // letters themselves and not from a language setting.
        QTest::newRow("Cyrillic") << U("Б _ С _ Л О ") << U("Б, празно, С, празно, Л, О");
        QTest::newRow("empty") << ""
                               << "";
    }
    void spokenWord() {
        QFETCH(QString, shown);
        QFETCH(QString, spoken);
        // Called directly, without a Harness: the spelling needs no window and no running program.
        QCOMPARE(ui::SpokenWord(shown), spoken);
    }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
