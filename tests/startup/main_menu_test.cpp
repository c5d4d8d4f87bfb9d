// The main menu's creation step, its activation (settings applied every
// time), its notices, its window chrome and the start of a game.
#include "support/ui_harness.h"

#include "app/Main.h"
#include "dialogs/Options.h"
#include "dialogs/Unit7.h"
#include "game/Play.h"
#include "scores/End.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"
#include "toolkit/tray_icon.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace zunt;
using namespace zunt::test;

namespace {

const QString Unsolvable = QStringLiteral("Unsolvable problem with file \"Options.ini\"!");

// Ends the last line with CR LF too, just as DefaultOptions does, so an added line is the sole
// difference between the two.
std::string Lines(const std::vector<std::string>& l) {
    std::string s;
    for (const auto& x : l)
        s += x + "\r\n";
    return s;
}

} // namespace

// The test methods share no state: each builds its own Harness with a fresh temporary folder.
// Within a test the order is fixed: the settings and word lists are written first, create() makes
// the screens, and start() shows the menu.
class MainMenuTest : public QObject {
    Q_OBJECT

private slots:
    void activationChecksTheSettings_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QByteArray>("passwordChar");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<bool>("placed"); // the activation went on to place the menu
        QTest::newRow("valid") << QByteArray("1") << QByteArray("1") << QByteArray("*") << false
                               << true;
        QTest::newRow("hash and more")
            << QByteArray("1") << QByteArray("2") << QByteArray("#x") << false << true;
        // The language line is compared whole: "1" with a blank after it counts as unusable.
        QTest::newRow("one and blank")
            << QByteArray("1 ") << QByteArray("1") << QByteArray("*") << true << false;
        QTest::newRow("letter A") << QByteArray("1") << QByteArray("1") << QByteArray("A") << true
                                  << false;
        QTest::newRow("digit") << QByteArray("1") << QByteArray("1") << QByteArray("5") << true
                               << false;
        // 0xDF is Я in Windows-1251, so the letter check has to cover Cyrillic as well as A to Z.
        QTest::newRow("Cyrillic Я")
            << QByteArray("1") << QByteArray("1") << QByteArray("\xDF") << true << false;
        QTest::newRow("empty line 8")
            << QByteArray("2") << QByteArray("1") << QByteArray("") << true << false;
        // The one row with both a notice and a placed menu: an unknown rule is reported, yet the
        // activation runs on to the placing.
        QTest::newRow("rule 4 goes on")
            << QByteArray("1") << QByteArray("4") << QByteArray("*") << true << true;
    }

    void activationChecksTheSettings() {
        QFETCH(QByteArray, language);
        QFETCH(QByteArray, rule);
        QFETCH(QByteArray, passwordChar);
        QFETCH(bool, notice);
        QFETCH(bool, placed);
        Harness h(DefaultOptions(language.constData(), rule.constData(), passwordChar.constData()));
        Program& p = h.create();
        // Move the menu away from its place so that placing it can be seen.
        p.form1->move(10, 10);
        h.start();
        QTRY_VERIFY(p.form1->isVisible());
        // Gives the activation time to finish. Without this pause the checks that no notice came
        // and that the menu did not move could pass merely by running too early.
        QTest::qWait(200);
        if (notice) {
            QTRY_VERIFY(p.form7->isVisible());
            QCOMPARE(p.form7->Label1->text(), Unsolvable);
            QCOMPARE(p.form7->code(), std::string("terminate1"));
            // The menu stays disabled while the notice is up, so no game can be started behind it.
            QVERIFY(!p.form1->isEnabled());
        } else {
            QVERIFY(!p.form7->isVisible());
        }
        // Placing may take a moment, so it is polled for; a menu that must stay at (10, 10) is
        // compared once, after the pause above.
        if (placed)
            QTRY_COMPARE(p.form1->pos(), QPoint(150, 100));
        else
            QCOMPARE(p.form1->pos(), QPoint(10, 10));
    }

    // Closing the notice with Escape has to end the program with code 0 and leave the unusable
    // file byte for byte as it was.
    void closeOfTheUnusableNoticeEndsInOrder() {
        // A usable file has ten lines and ends with the marker. The eleventh line, "extra", is
        // what makes this one unusable.
        std::vector<std::string> l = {"Language :",      "1", "", "Letters :", "1",    "",
                                      "Password Char :", "*", "", MarkerIdle,  "extra"};
        const std::string bytes = Lines(l);
        Harness h(bytes);
        Program& p = h.create();
        h.start();
        QTRY_VERIFY(p.form7->isVisible());
        QCOMPARE(p.form7->Label1->text(), Unsolvable);
        QVERIFY(WaitActive(p.form7));
        QTest::keyClick(p.form7->Edit1, Qt::Key_Escape);
        // The harness replaces quit with a function that records the code, so the end can be
        // checked here while the program object still lives.
        QCOMPARE(h.endCode, std::optional<int>(0));
        QCOMPARE(h.read("Options.ini"), std::optional<std::string>(bytes));
    }

    // The harness writes no Options.ini when it is given no text, so the program starts in a
    // folder without one. No language can be read then, and the notice falls back to English.
    void missingFileIsReportedInEnglishAndEndsWithoutWriting() {
        Harness h("");
        Program& p = h.create();
        h.start();
        QTRY_VERIFY(p.form7->isVisible());
        QCOMPARE(p.form7->Label1->text(), QStringLiteral("Missing file \"Options.ini\"!"));
        QCOMPARE(p.form7->pos(), QPoint(300, 250));
        QVERIFY(WaitActive(p.form7));
        QTest::keyClick(p.form7->Edit1, Qt::Key_Return);
        QCOMPARE(h.endCode, std::optional<int>(0));
        // Ending must not leave a new settings file behind.
        QVERIFY(!h.exists("Options.ini"));
    }

    void runningMarkerOfALiveCopyRefusesTheStart() {
        Harness first;
        Program& p = first.create();
        QVERIFY(!p.refused());
        // Read after create(), so this is the file as the living program keeps it, not the text
        // the harness wrote.
        const std::string running = *first.read("Options.ini");
        // A second program in the same folder while the first one lives.
        Program second(first.path(), [] { return UtcTime{}; });
        // Set before CreateForms(), so that a request to end made during the refused start does
        // not reach the test process.
        second.quit = [](int) {};
        second.CreateForms();
        QVERIFY(second.refused());
        // The refused copy must not touch the file, or it would overwrite the marker of the
        // program that is still running.
        QCOMPARE(first.read("Options.ini"), std::optional<std::string>(running));
    }

    // Rule 3 has to show up as CheckBox3 and language 2 as RadioButton2 on the options screen,
    // although only the main menu was activated.
    void settingsAreAppliedToEveryScreenAtEachActivation() {
        Harness h(DefaultOptions("2", "3", "#"));
        Program& p = h.create();
        h.start();
        QTRY_VERIFY(WaitActive(p.form1));
        QCOMPARE(p.form1->language(), Language::Bulgarian);
        QVERIFY(p.form3->RadioButton2->isChecked());
        QVERIFY(p.form3->CheckBox3->isChecked());
        QVERIFY(!p.form3->CheckBox1->isChecked());
        QCOMPARE(p.form3->Edit1->text(), QStringLiteral("#"));
        QCOMPARE(p.form1->Image12->hint(), QString::fromUtf8("Затвори"));
        QCOMPARE(p.form1->Image10->hint(), QString::fromUtf8("Скрий"));

        // The file changes; the next activation follows it.
        h.write("Options.ini", DefaultOptions("1", "2", "*", MarkerRunning));
        // Showing a window that is already active brings no new activation, so the menu is hidden,
        // given 300 ms to lose its activation, and then shown again.
        p.form1->hide();
        QTest::qWait(300);
        p.form1->showActive();
        QTRY_COMPARE(p.form1->language(), Language::English);
        QCOMPARE(p.form1->Image10->hint(), QStringLiteral("Minimize to SysTry"));
        QVERIFY(p.form3->CheckBox2->isChecked());
    }

    // Covers the edge of the strip, the buttons that drag, the distance moved and the stored
    // place.
    void dragByTheTitleStripMovesTheWindowAndTheNextScreens() {
        Harness h;
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.form1));
        // The background image receives the mouse events. The points below serve as both image and
        // window coordinates, which holds while the image lies at the window's origin.
        auto* bg = p.form1->Image1;
        // A press below the strip does not drag, but its release still stores the place.
        QTest::mousePress(bg, Qt::LeftButton, {}, QPoint(300, 26));
        QVERIFY(!p.form1->dragging());
        QTest::mouseRelease(bg, Qt::LeftButton, {}, QPoint(300, 26));
        // Row 25 is the last one that drags, since the press on row 26 above did not. The right
        // button drags as well as the left.
        QTest::mousePress(bg, Qt::RightButton, {}, QPoint(300, 25));
        QVERIFY(p.form1->dragging());
        QTest::mouseRelease(bg, Qt::RightButton, {}, QPoint(300, 25));

        const QPoint start = p.form1->pos();
        QTest::mousePress(bg, Qt::LeftButton, {}, QPoint(300, 10));
        // Built by hand so that the event carries the held left button and an exact global
        // position. From (300, 10) to (340, 40) the window has to move by (40, 30).
        QMouseEvent move(QEvent::MouseMove, QPointF(340, 40),
                         QPointF(p.form1->mapToGlobal(QPoint(340, 40))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bg, &move);
        QTRY_COMPARE(p.form1->pos(), start + QPoint(40, 30));
        QTest::mouseRelease(bg, Qt::LeftButton, {}, QPoint(340, 40));
        // The release writes the new place into the program's windowPos, from which later
        // activations place the menu.
        QCOMPARE(p.windowPos.Left, start.x() + 40);
        QCOMPARE(p.windowPos.Top, start.y() + 30);

        // The next activation places the menu where it was left.
        p.form1->move(0, 0);
        // The menu now stands at (0, 0) but windowPos still holds the dragged place; the
        // activation has to follow windowPos.
        p.form1->hide();
        QTest::qWait(300);
        p.form1->showActive();
        QTRY_COMPARE(p.form1->pos(), start + QPoint(40, 30));
    }

    void trayImageNeverStrandsTheWindow() {
        Harness h;
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.form1));
        const QPoint place = p.form1->pos();
        Click(p.form1->Image10);
        // Both branches end with the menu hidden and the icon shown, so the restore below is
        // tested on desktops with and without a notification area.
        if (ui::TrayIcon::Available()) {
            QTRY_VERIFY(!p.form1->isVisible());
            QVERIFY(p.form1->TrayIcon1->isShown());
        } else {
            // Without a notification area the menu goes to the taskbar instead.
            QTRY_VERIFY(p.form1->isMinimized());
            // The click only minimised the menu here, so the hidden state is set up by hand.
            p.form1->showNormal();
            p.form1->TrayIcon1->show();
            p.form1->hide();
        }
        emit p.form1->TrayIcon1->restoreRequested(); // a double click on the icon
        QTRY_VERIFY(p.form1->isVisible());
        QVERIFY(!p.form1->TrayIcon1->isShown());
        QTRY_COMPARE(p.form1->pos(), place);
    }

    void offlineNewGameAsksForANameOnceAndHandsOver() {
        Harness h;
        h.writeWords("Words1.zunt", {"apple", "house", "river"});
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.form1));
        // With the account check marked as done and the offline name still in place, New Game
        // opens the name entry instead of starting a game.
        p.AccountCheckDone = true;
        p.session.PlayerName = OfflineUserName;
        Click(p.form1->NewG);
        QVERIFY(p.form1->Edit1->isVisible());
        QVERIFY(p.form1->Image9->isVisible());
        // A name is typed in the clear; the same field masks its text when it takes a secret word.
        QCOMPARE(p.form1->Edit1->echoMode(), QLineEdit::Normal);
        p.form1->Edit1->setFocus();
        QTest::keyClicks(p.form1->Edit1, "Ann");
        QTest::keyClick(p.form1->Edit1, Qt::Key_Return);
        QTRY_VERIFY(p.form2->isVisible());
        QVERIFY(!p.form1->isVisible());
        QCOMPARE(p.session.PlayerName, Bytes("Ann"));
        // One of the three words has been drawn into PendingWord, which leaves two.
        QCOMPARE(p.RemainingWords, 2);
        QVERIFY(!p.PendingWord.empty());

        // Back at the main menu, New Game starts at once with the same name.
        QVERIFY(WaitActive(p.form2));
        p.form2->hide();
        p.form1->showActive();
        QVERIFY(WaitActive(p.form1));
        Click(p.form1->NewG);
        QTRY_VERIFY(p.form2->isVisible());
        // "Ann" has replaced the offline name, so the entry field stays hidden this time.
        QVERIFY(!p.form1->Edit1->isVisible());
        QCOMPARE(p.session.PlayerName, Bytes("Ann"));
    }

    void nameWithTheDelimiterIsRefused() {
        Harness h;
        h.writeWords("Words1.zunt", {"apple"});
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.form1));
        p.AccountCheckDone = true;
        p.session.PlayerName = OfflineUserName;
        Click(p.form1->NewG);
        p.form1->Edit1->setText("a$^$b");
        // Confirms through the image beside the field, the other way besides Return. The refusal
        // has to leave the stored name unchanged.
        Click(p.form1->Image9);
        QTRY_VERIFY(p.form7->isVisible());
        QCOMPARE(p.form7->Label1->text(), QStringLiteral("Illegal usage of string \"$^$\"!"));
        QCOMPARE(p.session.PlayerName, Bytes(OfflineUserName));
    }

    // handedOver is compared only in rows that pass; the refused rows leave it empty.
    void secondPlayersWordIsMaskedAndChecked_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QByteArray>("handedOver"); // Windows-1251
        QTest::newRow("en hyphen")
            << QByteArray("1") << "hello-world" << true << QByteArray("hello-world");
        QTest::newRow("en bang") << QByteArray("1") << "Hello!" << false << QByteArray();
        // The expected bytes spell КОТКА: Cyrillic input is handed over in capitals, while
        // "hello-world" above stays in small letters.
        QTest::newRow("bg котка") << QByteArray("2") << QString::fromUtf8("котка") << true
                                  << QByteArray("\xCA\xCE\xD2\xCA\xC0");
        QTest::newRow("bg Latin") << QByteArray("2") << "CAT" << false << QByteArray();
        // Ы exists in Windows-1251 but not in the Bulgarian alphabet, so a check of the code
        // page's letter range alone would wrongly let it pass.
        QTest::newRow("bg Ы") << QByteArray("2") << QString::fromUtf8("ЫЗ") << false
                              << QByteArray();
        // No letter is required: the check looks only for characters that are not allowed.
        QTest::newRow("blanks and hyphens")
            << QByteArray("1") << " - -" << true << QByteArray(" - -");
    }

    void secondPlayersWordIsMaskedAndChecked() {
        QFETCH(QByteArray, language);
        QFETCH(QString, typed);
        QFETCH(bool, passes);
        QFETCH(QByteArray, handedOver);
        Harness h(DefaultOptions(language.constData(), "1", "\xB8")); // ё masks
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.form1));
        Click(p.form1->Hang);
        QVERIFY(p.form1->Edit1->isVisible());
        QTRY_VERIFY(p.form1->Edit1->hasFocus());
        TypeText(p.form1->Edit1, typed);
        // One mask character for each typed one: "котка" shows as five ё. Byte 0xB8 of the
        // settings file has to arrive as U+0451.
        QCOMPARE(p.form1->Edit1->displayText(), QString(typed.size(), QChar(0x0451)));
        QTest::keyClick(p.form1->Edit1, Qt::Key_Return);
        if (passes) {
            QTRY_VERIFY(p.form2->isVisible());
            QCOMPARE(QByteArray::fromStdString(p.PendingWord), handedOver);
            QCOMPARE(p.entryMode, EntryMode::SecretWord);
        } else {
            QTRY_VERIFY(p.form7->isVisible());
            // Compares only the first line, because the notice goes on with the list of allowed
            // characters.
            QVERIFY(p.form7->Label1->text().startsWith(
                language == "1" ? QStringLiteral("Illegal Character used!")
                                : QString::fromUtf8("Използван е непозволен символ!")));
            QVERIFY(!p.form2->isVisible());
        }
    }

    // An activation resets the entry mode. One that arrives late, after the player has already
    // chosen Hang a Friend, must not wipe that choice.
    void gameStartedRightAfterTheMenuIsShownKeepsItsEntry() {
        Harness h;
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.form1));
        p.form1->hide();
        p.form4->showActive();
        QVERIFY(WaitActive(p.form4));
        // The message box's "return from the end screen, then Hang a Friend".
        p.form1->show();
        p.form4->hide();
        // Called directly, before the event loop can deliver the menu's activation; a Click that
        // waited for the window would hide the case.
        p.form1->HangClick();
        QVERIFY(WaitActive(p.form1));
        // Time for a late activation to arrive and do its damage before the entry mode is checked.
        QTest::qWait(300);
        QCOMPARE(p.entryMode, EntryMode::SecretWord);
        QVERIFY(p.form1->Edit1->isVisible());
        QTest::keyClicks(p.form1->Edit1, "cat");
        QTest::keyClick(p.form1->Edit1, Qt::Key_Return);
        QTRY_VERIFY(p.form2->isVisible());
        QCOMPARE(p.PendingWord, Bytes("cat"));
    }

    void enterWithNothingToConfirmDoesNothing() {
        Harness h;
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.form1));
        Click(p.form1->Hang);
        QTest::keyClicks(p.form1->Edit1, "abc");
        // Another activation puts the menu back to no entry mode.
        p.form1->hide();
        QTest::qWait(300);
        p.form1->showActive();
        QVERIFY(WaitActive(p.form1));
        // Puts a valid word into the field while no entry mode is set, so the missing mode alone
        // has to stop the confirmation.
        p.form1->Edit1->setText("abc");
        p.form1->Image9Click();
        QTest::qWait(100);
        QVERIFY(!p.form2->isVisible());
        QVERIFY(p.form1->isVisible());
    }

    void missingWordListIsReported() {
        Harness h;
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.form1));
        p.AccountCheckDone = true;
        // A real name skips the name entry, so New Game goes straight to the word list, which this
        // folder lacks.
        p.session.PlayerName = "Ann";
        Click(p.form1->NewG);
        QTRY_VERIFY(p.form7->isVisible());
        QCOMPARE(p.form7->Label1->text(), QStringLiteral("Missing file \"Words1.zunt\"!"));
        QCOMPARE(p.session.Points, 0.0f);
    }

    void damagedWordListIsReportedNotPlayed() {
        Harness h;
        // Written raw, not through writeWords, so the line is not a scrambled word.
        h.write("Words1.zunt", "ZZ\r\n");
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.form1));
        p.AccountCheckDone = true;
        p.session.PlayerName = "Ann";
        Click(p.form1->NewG);
        QTRY_VERIFY(p.form7->isVisible());
        QVERIFY(p.form7->Label1->text().contains("damaged"));
        QVERIFY(!p.form2->isVisible());
    }
};

// The class is declared in a .cpp file, so its moc file has to be included below it, or its
// meta-object would be missing at link time.
QTEST_MAIN(MainMenuTest)
#include "main_menu_test.moc"
