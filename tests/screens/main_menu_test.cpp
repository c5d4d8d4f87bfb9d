// SPDX-License-Identifier: MIT
// The main menu's creation step, its activation (settings applied every
// time), its notices, its window chrome and the start of a game.
#include "support/box_texts.h"
#include "support/ui_harness.h"

#include "screens/end_screen.h"
#include "screens/main_menu.h"
#include "screens/message_box.h"
#include "screens/options_screen.h"
#include "screens/play_screen.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"
#include "toolkit/tray_icon.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace zunt;
using namespace zunt::test;

namespace {

const QString Unsolvable = QString::fromUtf8(ShownText("terminate1").english);

// Puts CR LF after every line, the last one included. Tests that later compare Options.ini byte
// for byte use the same string as their expectation, so a change here changes both sides together.
std::string Lines(const std::vector<std::string>& l) {
    std::string s;
    for (const auto& x : l)
        s += x + "\r\n";
    return s;
}

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending. Every test makes its own Harness, so no program state
// passes from one test or row to the next.
class MainMenuTest : public QObject {
    Q_OBJECT

private slots:
    // The notice and the placing are separate columns because a bad setting can do either of two
    // things: stop the activation before the menu is placed, or raise the notice and let the
    // activation go on.
    void activationChecksTheSettings_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QByteArray>("passwordChar");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<bool>("placed"); // the activation went on to place the menu
        QTest::newRow("valid") << QByteArray("1") << QByteArray("1") << QByteArray("*") << false
                               << true;
        // Text after an accepted first character does not make the password character line
        // unusable.
        QTest::newRow("hash and more")
            << QByteArray("1") << QByteArray("2") << QByteArray("#x") << false << true;
        // The language line has to match exactly: "1" with a blank after it is refused, not
        // trimmed.
        QTest::newRow("one and blank")
            << QByteArray("1 ") << QByteArray("1") << QByteArray("*") << true << false;
        QTest::newRow("letter A") << QByteArray("1") << QByteArray("1") << QByteArray("A") << true
                                  << false;
        QTest::newRow("digit") << QByteArray("1") << QByteArray("1") << QByteArray("5") << true
                               << false;
        // The settings are Windows-1251 bytes, and 0xDF is Я there. A Cyrillic letter is refused
        // as a mask just as the Latin A and the digit are.
        QTest::newRow("Cyrillic Я")
            << QByteArray("1") << QByteArray("1") << QByteArray("\xDF") << true << false;
        QTest::newRow("empty line 8")
            << QByteArray("2") << QByteArray("1") << QByteArray("") << true << false;
        // The only row where both flags are true: an unknown rule raises the notice, yet the menu
        // still moves from (10, 10) to (150, 100).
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
        p.menu->move(10, 10);
        h.start();
        QTRY_VERIFY(p.menu->isVisible());
        if (!notice) {
            // The activation has run to its end when the menu stands at its
            // place; only then can it be said that no notice came.
            ZUNT_VERIFY_ACTIVE(p.menu);
            QTRY_COMPARE(p.menu->pos(), QPoint(150, 100));
        }
        // In a notice row the box is awaited first, so the position check further down looks at
        // the menu after the activation has found the bad setting. The menu is disabled while the
        // notice is up, which keeps the player from starting anything behind it.
        if (notice) {
            QTRY_VERIFY(p.box->isVisible());
            QCOMPARE(p.box->textLabel->text(), Unsolvable);
            QCOMPARE(p.box->code(), std::string("terminate1"));
            QVERIFY(!p.menu->isEnabled());
        } else {
            QVERIFY(!p.box->isVisible());
        }
        if (placed)
            QTRY_COMPARE(p.menu->pos(), QPoint(150, 100));
        else
            QTRY_COMPARE(p.menu->pos(), QPoint(10, 10));
    }

    // Closing this notice ends the program with status 0, and the settings file must come out byte
    // for byte as it went in, so that the player's own text is not lost.
    void closeOfTheUnusableNoticeEndsInOrder() {
        std::vector<std::string> l = {"Language :",      "1", "", "Letters :", "1",    "",
                                      "Password Char :", "*", "", MarkerIdle,  "extra"};
        const std::string bytes = Lines(l);
        Harness h(bytes);
        Program& p = h.create();
        h.start();
        QTRY_VERIFY(p.box->isVisible());
        QCOMPARE(p.box->textLabel->text(), Unsolvable);
        QVERIFY(WaitActive(p.box));
        QTest::keyClick(p.box->keyCatcher, Qt::Key_Escape);
        QCOMPARE(h.endCode, std::optional<int>(0));
        QCOMPARE(h.read("Options.ini"), std::optional<std::string>(bytes));
    }

    void missingFileIsReportedInEnglishAndEndsWithoutWriting() {
        Harness h("");
        Program& p = h.create();
        h.start();
        QTRY_VERIFY(p.box->isVisible());
        QCOMPARE(p.box->textLabel->text(), QString::fromUtf8(ShownText("terminate0").english));
        QCOMPARE(p.box->pos(), QPoint(300, 250));
        QVERIFY(WaitActive(p.box));
        QTest::keyClick(p.box->keyCatcher, Qt::Key_Return);
        // The missing file has an exit status of its own, unlike the unusable file, which ends
        // with 0.
        QCOMPARE(h.endCode, std::optional<int>(Program::NoSettingsExitCode));
        // Neither the start nor the end may create a settings file; otherwise the next start would
        // no longer find it missing.
        QVERIFY(!h.exists("Options.ini"));
    }

    void runningMarkerOfALiveCopyRefusesTheStart() {
        Harness first;
        Program& p = first.create();
        QVERIFY(!p.refused());
        // Read after create() and before the second program exists, so it holds what the living
        // copy left in the file. The read is dereferenced at once, so the file has to be there.
        const std::string running = *first.read("Options.ini");
        // A second program in the same folder while the first one lives.
        Program second(first.path(), [] { return UtcTime{}; });
        // Replaced before CreateForms, the step in which the second program finds itself refused,
        // so a call to quit during that step ends nothing in the test run.
        second.quit = [](int) {};
        second.CreateForms();
        QVERIFY(second.refused());
        // The refused program must leave the file alone. If it changed the marker, a third start
        // could no longer tell that the first copy is alive.
        QCOMPARE(first.read("Options.ini"), std::optional<std::string>(running));
    }

    void settingsAreAppliedToEveryScreenAtEachActivation() {
        Harness h(DefaultOptions("2", "3", "#"));
        Program& p = h.create();
        h.start();
        QTRY_VERIFY(WaitActive(p.menu));
        QCOMPARE(p.menu->language(), Language::Bulgarian);
        QVERIFY(p.options->bulgarianButton->isChecked());
        // Rule "3" ticks this box, and rule "2", written further down, ticks
        // hideRepeatsNoMistakeBox. Checking showRepeatsBox as well shows that the choices exclude
        // each other.
        QVERIFY(p.options->hideRepeatsBox->isChecked());
        QVERIFY(!p.options->showRepeatsBox->isChecked());
        QCOMPARE(p.options->passwordCharField->text(), QStringLiteral("#"));
        QCOMPARE(p.menu->closeImage->hint(), QString::fromUtf8("Затвори"));
        QCOMPARE(p.menu->trayImage->hint(), QString::fromUtf8("Скрий"));

        // The file changes; the next activation follows it.
        h.write("Options.ini", DefaultOptions("1", "2", "*", MarkerRunning));
        // A window that is already active gets no new activation, so the menu has to go away and
        // come back before the changed file is read. The pause lets the window system finish
        // hiding it first.
        p.menu->hide();
        QTest::qWait(300);
        p.menu->showActive();
        // Activation arrives through the event loop, so the language is polled. The hint and the
        // rule are compared directly afterwards because the same activation applies them.
        QTRY_COMPARE(p.menu->language(), Language::English);
        QCOMPARE(p.menu->trayImage->hint(), QStringLiteral("Minimize to SysTry"));
        QVERIFY(p.options->hideRepeatsNoMistakeBox->isChecked());
    }

    void dragByTheTitleStripMovesTheWindowAndTheNextScreens() {
        Harness h;
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.menu));
        auto* bg = p.menu->background;
        // A press below the strip does not drag, but its release still stores the place.
        QTest::mousePress(bg, Qt::LeftButton, {}, QPoint(300, 26));
        // The strip ends between y = 25 and y = 26: this press at 26 starts no drag, while the one
        // at 25 below does. That second press uses the right button, so a drag is not tied to the
        // left one.
        QVERIFY(!p.menu->dragging());
        QTest::mouseRelease(bg, Qt::LeftButton, {}, QPoint(300, 26));
        QTest::mousePress(bg, Qt::RightButton, {}, QPoint(300, 25));
        QVERIFY(p.menu->dragging());
        QTest::mouseRelease(bg, Qt::RightButton, {}, QPoint(300, 25));

        const QPoint start = p.menu->pos();
        QTest::mousePress(bg, Qt::LeftButton, {}, QPoint(300, 10));
        // The event is built by hand so that it reports the left button as held. The pointer goes
        // from (300, 10) to (340, 40), so the window has to move by 40 and 30.
        QMouseEvent move(QEvent::MouseMove, QPointF(340, 40),
                         QPointF(p.menu->mapToGlobal(QPoint(340, 40))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bg, &move);
        QTRY_COMPARE(p.menu->pos(), start + QPoint(40, 30));
        QTest::mouseRelease(bg, Qt::LeftButton, {}, QPoint(340, 40));
        // The release copies the window's place into the program's windowPos. Moving the menu to
        // (0, 0) afterwards proves that the next activation takes its place from there and not
        // from where the window happens to stand.
        QCOMPARE(p.windowPos.Left, start.x() + 40);
        QCOMPARE(p.windowPos.Top, start.y() + 30);

        // The next activation places the menu where it was left.
        p.menu->move(0, 0);
        p.menu->hide();
        QTest::qWait(300);
        p.menu->showActive();
        QTRY_COMPARE(p.menu->pos(), start + QPoint(40, 30));
    }

    // On a desktop without a notification area (the tray itself is the tray
    // test's, on a desktop that has one) the tray image minimises the menu to
    // the taskbar instead of hiding it where nobody could bring it back.
    void trayImageWithoutANotificationAreaMinimises() {
        // A precondition of the test: on a desktop with a notification area it fails here, because
        // the tray image would then behave differently.
        QVERIFY(!ui::TrayIcon::Available());
        Harness h;
        Program& p = h.create();
        h.start();
        ZUNT_VERIFY_ACTIVE(p.menu);
        const QPoint place = p.menu->pos();
        Click(p.menu->trayImage);
        QTRY_VERIFY(p.menu->isMinimized());
        QVERIFY(!p.menu->trayIcon->isShown());
        // The taskbar brings it back.
        p.menu->showNormal();
        QTRY_VERIFY(p.menu->isVisible() && !p.menu->isMinimized());
        QTRY_COMPARE(p.menu->pos(), place);
    }

    void offlineNewGameAsksForANameOnceAndHandsOver() {
        Harness h;
        h.writeWords("Words1.zunt", {"apple", "house", "river"});
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.menu));
        // These two lines set up a finished account check that gave no name. With OfflineUserName
        // as the player, New Game has to ask for one before it can start.
        p.accountCheckDone = true;
        p.session.PlayerName = OfflineUserName;
        Click(p.menu->newGameImage);
        QVERIFY(p.menu->entryField->isVisible());
        QVERIFY(p.menu->enterImage->isVisible());
        // A name is typed in the open; the same field masks its text when it takes the second
        // player's secret word.
        QCOMPARE(p.menu->entryField->echoMode(), QLineEdit::Normal);
        p.menu->entryField->setFocus();
        QTest::keyClicks(p.menu->entryField, "Ann");
        QTest::keyClick(p.menu->entryField, Qt::Key_Return);
        QTRY_VERIFY(p.play->isVisible());
        QVERIFY(!p.menu->isVisible());
        QCOMPARE(p.session.PlayerName, Bytes("Ann"));
        // Three words were written and one is drawn for the game, so two remain. Which one is
        // drawn is not fixed, so the test only asks that pendingWord is not empty.
        QCOMPARE(p.remainingWords, 2);
        QVERIFY(!p.pendingWord.empty());

        // Back at the main menu, New Game starts at once with the same name.
        QVERIFY(WaitActive(p.play));
        p.play->hide();
        p.menu->showActive();
        QVERIFY(WaitActive(p.menu));
        Click(p.menu->newGameImage);
        QTRY_VERIFY(p.play->isVisible());
        // PlayerName is now "Ann" and no longer OfflineUserName, so the entry step is skipped and
        // the click leads straight to the play screen.
        QVERIFY(!p.menu->entryField->isVisible());
        QCOMPARE(p.session.PlayerName, Bytes("Ann"));
    }

    void nameWithTheDelimiterIsRefused_data() {
        QTest::addColumn<bool>("bulgarian");
        QTest::newRow("English") << false;
        QTest::newRow("Bulgarian") << true;
    }
    void nameWithTheDelimiterIsRefused() {
        QFETCH(bool, bulgarian);
        Harness h(DefaultOptions(bulgarian ? "2" : "1"));
        h.writeWords("Words1.zunt", {"apple"});
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.menu));
        p.accountCheckDone = true;
        p.session.PlayerName = OfflineUserName;
        Click(p.menu->newGameImage);
        // $^$ separates the fields of a high-score line, so a name that holds it would split into
        // extra fields when the table is read back.
        p.menu->entryField->setText("a$^$b");
        Click(p.menu->enterImage);
        QTRY_VERIFY(p.box->isVisible());
        // Several notices share the code F1;1B, so the second argument picks out which of their
        // texts is meant.
        QCOMPARE(p.box->textLabel->text(),
                 QString::fromUtf8(
                     InLanguage(ShownText("F1;1B", "the player name holds $^$"), bulgarian)));
        // The refused name is not stored. The player still counts as unnamed, and a later New Game
        // asks again.
        QCOMPARE(p.session.PlayerName, Bytes(OfflineUserName));
    }

    void secondPlayersWordIsMaskedAndChecked_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QByteArray>("handedOver"); // Windows-1251
        QTest::newRow("en hyphen")
            << QByteArray("1") << "hello-world" << true << QByteArray("hello-world");
        // The exclamation mark is what fails here; capitals are accepted in an English secret
        // word.
        QTest::newRow("en bang") << QByteArray("1") << "Hello!" << false << QByteArray();
        // The bytes are КОТКА in Windows-1251: a Bulgarian word is handed over in capitals, while
        // the English "hello-world" keeps its small letters.
        QTest::newRow("bg котка") << QByteArray("2") << QString::fromUtf8("котка") << true
                                  << QByteArray("\xCA\xCE\xD2\xCA\xC0");
        QTest::newRow("bg Latin") << QByteArray("2") << "CAT" << false << QByteArray();
        // Ы exists in Windows-1251 but not in the Bulgarian alphabet, so the field lets it in and
        // the check on Enter refuses it.
        QTest::newRow("bg Ы") << QByteArray("2") << QString::fromUtf8("ЫЗ") << false
                              << QByteArray();
        // No letter is required: blanks and hyphens alone pass, and the leading blank is kept.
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
        QVERIFY(WaitActive(p.menu));
        Click(p.menu->hangFriendImage);
        QVERIFY(p.menu->entryField->isVisible());
        // Keys sent before the field has the focus could be lost, so the test waits for it before
        // typing.
        QTRY_VERIFY(p.menu->entryField->hasFocus());
        TypeText(p.menu->entryField, typed);
        // One mask character is expected for each typed one, so котка shows five. U+0451 is the ё
        // that the settings hold as the byte 0xB8.
        QCOMPARE(p.menu->entryField->displayText(), QString(typed.size(), QChar(0x0451)));
        QTest::keyClick(p.menu->entryField, Qt::Key_Return);
        if (passes) {
            QTRY_VERIFY(p.play->isVisible());
            QCOMPARE(QByteArray::fromStdString(p.pendingWord), handedOver);
            QCOMPARE(p.entryMode, EntryMode::SecretWord);
        } else {
            QTRY_VERIFY(p.box->isVisible());
            QCOMPARE(
                p.box->textLabel->text(),
                QString::fromUtf8(InLanguage(
                    ShownText("F1;1B", "the secret word holds a character outside the alphabet"),
                    language == "2")));
            QVERIFY(!p.play->isVisible());
        }
    }

    void gameStartedRightAfterTheMenuIsShownKeepsItsEntry() {
        Harness h;
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.menu));
        p.menu->hide();
        p.end->showActive();
        QVERIFY(WaitActive(p.end));
        // The message box's "return from the end screen, then Hang a Friend".
        p.menu->show();
        p.end->hide();
        // Called directly, before the menu's activation has been waited for. An activation
        // normally resets the entry mode, so the one still to come must not undo the entry that
        // this call opens.
        p.menu->onHangFriendClicked();
        QVERIFY(WaitActive(p.menu));
        // Gives a late activation time to arrive; without the pause the checks below could pass
        // before it had a chance to clear the entry.
        QTest::qWait(300);
        QCOMPARE(p.entryMode, EntryMode::SecretWord);
        QVERIFY(p.menu->entryField->isVisible());
        QTest::keyClicks(p.menu->entryField, "cat");
        QTest::keyClick(p.menu->entryField, Qt::Key_Return);
        QTRY_VERIFY(p.play->isVisible());
        QCOMPARE(p.pendingWord, Bytes("cat"));
    }

    // The menu shows before the other screens are made: a click then does
    // nothing, and the activation that came before them runs once they are there.
    void clicksBeforeTheOtherScreensExistDoNothing() {
        Harness h(DefaultOptions("2"));
        Program& p = h.createMenuOnly();
        h.start();
        QVERIFY(WaitActive(p.menu));
        MainMenu& m = *p.menu;
        for (ui::PictureImage* image : {m.newGameImage, m.hangFriendImage, m.optionsImage,
                                        m.highScoreImage, m.aboutImage, m.enterImage})
            Click(image);
        QVERIFY(!p.screensCreated());
        QCOMPARE(p.entryMode, EntryMode::None);
        QVERIFY(!h.endCode);

        p.CreateOtherScreens();
        // Compared without waiting: CreateOtherScreens itself runs the postponed activation, so
        // the settings are applied by the time it returns.
        QCOMPARE(m.language(), Language::Bulgarian);
        QCOMPARE(p.options->language(), std::optional<Language>(Language::Bulgarian));
        Click(m.hangFriendImage);
        QCOMPARE(p.entryMode, EntryMode::SecretWord);
        QVERIFY(m.entryField->isVisible());
    }

    void enterWithNothingToConfirmDoesNothing() {
        Harness h;
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.menu));
        Click(p.menu->hangFriendImage);
        QTest::keyClicks(p.menu->entryField, "abc");
        // Another activation puts the menu back to no entry mode.
        p.menu->hide();
        QTest::qWait(300);
        p.menu->showActive();
        QVERIFY(WaitActive(p.menu));
        // The text is put back so that only the missing entry mode can stop the hand-over; an
        // empty field might stop it for another reason.
        p.menu->entryField->setText("abc");
        p.menu->onEnterClicked(); // the hand-over would show the play screen within the call
        QVERIFY(!p.play->isVisible());
        QVERIFY(p.menu->isVisible());
    }

    void missingWordListIsReported_data() {
        QTest::addColumn<bool>("bulgarian");
        QTest::newRow("English") << false;
        QTest::newRow("Bulgarian") << true;
    }
    void missingWordListIsReported() {
        QFETCH(bool, bulgarian);
        Harness h(DefaultOptions(bulgarian ? "2" : "1"));
        // The other language's list is there; it is not the one asked for.
        h.writeWords(bulgarian ? "Words1.zunt" : "Words2.zunt", {"cat"});
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.menu));
        p.accountCheckDone = true;
        // With a real name set, New Game asks for nothing and goes straight to the word list,
        // which is the step under test.
        p.session.PlayerName = "Ann";
        Click(p.menu->newGameImage);
        QTRY_VERIFY(p.box->isVisible());
        QCOMPARE(p.box->textLabel->text(),
                 QString::fromUtf8(
                     InLanguage(ShownText("F1;1B", "the word list is missing"), bulgarian)));
        QCOMPARE(p.session.Points, 0.0f);
    }

    void damagedWordListIsReportedNotPlayed() {
        Harness h;
        // Written raw and not through writeWords, so the line stays unreadable as a scrambled
        // word. The file exists, which sets this case apart from the missing list.
        h.write("Words1.zunt", "ZZ\r\n");
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.menu));
        p.accountCheckDone = true;
        p.session.PlayerName = "Ann";
        Click(p.menu->newGameImage);
        QTRY_VERIFY(p.box->isVisible());
        QVERIFY(p.box->textLabel->text().contains("damaged"));
        QVERIFY(!p.play->isVisible());
    }

    // A notice whose Close ends the program is never lost to another: the
    // site's notice that comes after it is dropped, and one that is up
    // already goes first and is followed by it.
    void noticeThatEndsTheProgramIsNeverLost_data() {
        QTest::addColumn<std::string>("options");
        QTest::addColumn<bool>("siteFirst"); // the site's notice came first
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("fileKept"); // the end writes nothing
        QTest::addColumn<int>("status");    // the program's exit status
        std::vector<std::string> eleven = {"Language :",      "1", "", "Letters :", "1",    "",
                                           "Password Char :", "*", "", MarkerIdle,  "extra"};
        QTest::newRow("eleven lines, then the site unreachable")
            << Lines(eleven) << false << Unsolvable << true << 0;
        QTest::newRow("no settings file, then the site unreachable")
            << std::string() << false << QString::fromUtf8(ShownText("terminate0").english) << true
            << Program::NoSettingsExitCode;
        // Here the settings were usable at the start and the second notice is raised by hand, so
        // the file is not compared at the end.
        QTest::newRow("the site unreachable, then an unusable file")
            << DefaultOptions() << true << Unsolvable << false << 0;
    }
    void noticeThatEndsTheProgramIsNeverLost() {
        QFETCH(std::string, options);
        QFETCH(bool, siteFirst);
        QFETCH(QString, ending);
        QFETCH(bool, fileKept);
        QFETCH(int, status);
        Harness h(options);
        Program& p = h.create();
        h.start();
        const QString noNet = QString::fromUtf8(ShownText("NoNet").english);
        if (siteFirst) {
            QVERIFY(WaitActive(p.menu));
            p.menu->onAccountCheckFailed(); // the web view's navigation error
            QTRY_VERIFY(p.box->isVisible());
            // Raised while the site's notice is up, this one has to wait: the box keeps its text,
            // closing it does not end the program, and only then does the waiting notice appear.
            p.menu->RaiseNotice(MainNotice::SettingsUnusable);
            QCOMPARE(p.box->textLabel->text(), noNet);
            QVERIFY(WaitActive(p.box));
            QTest::keyClick(p.box->keyCatcher, Qt::Key_Return);
            QVERIFY(!h.endCode);
        } else {
            QTRY_VERIFY(p.box->isVisible());
            // The opposite order: the ending notice is already up, so this failure must neither
            // replace its text nor follow it. The shared checks below then see the ending text in
            // both branches.
            p.menu->onAccountCheckFailed();
        }
        QTRY_VERIFY(p.box->isVisible());
        QCOMPARE(p.box->textLabel->text(), ending);
        QVERIFY(!p.menu->isEnabled());
        QVERIFY(WaitActive(p.box));
        QTest::keyClick(p.box->keyCatcher, Qt::Key_Return);
        QCOMPARE(h.endCode, std::optional<int>(status));
        if (fileKept)
            QCOMPARE(h.read("Options.ini"),
                     options.empty() ? std::nullopt : std::optional<std::string>(options));
    }

    // The name and the secret word take only what Windows-1251 holds: other
    // characters, typed or pasted, are not entered, and the high-score file
    // gets the name as it was shown.
    void namesTakeOnlyWindows1251Characters_data() {
        QTest::addColumn<bool>("secretWord");
        QTest::newRow("player name") << false;
        QTest::newRow("secret word") << true;
    }
    void namesTakeOnlyWindows1251Characters() {
        QFETCH(bool, secretWord);
        Harness h;
        h.writeWords("Words1.zunt", {"apple", "house", "river"});
        Program& p = h.create();
        p.accountCheckDone = true;
        p.session.PlayerName = OfflineUserName;
        h.start();
        QVERIFY(WaitActive(p.menu));
        Click(secretWord ? p.menu->hangFriendImage : p.menu->newGameImage);
        QLineEdit* field = p.menu->entryField;
        QVERIFY(field->isVisible());
        field->setFocus();
        // Only "Zo" can stay: Windows-1251 has no ë, emoji or Japanese characters. The emoji takes
        // two UTF-16 units in a QString, so both halves must be dropped.
        const QString foreign = QString::fromUtf8("Zoë😀日本");
        TypeText(field, foreign);
        QCOMPARE(field->text(), QString("Zo"));
        QApplication::clipboard()->setText(QString::fromUtf8("-Ana ë😀日本 Bo"));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        // The paste loses its foreign characters but keeps the blanks on either side of them, so
        // "-Ana " and " Bo" join with two blanks between.
        QCOMPARE(field->text(), QString("Zo-Ana  Bo"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(p.play->isVisible());
        if (secretWord) {
            QCOMPARE(p.pendingWord, Bytes("Zo-Ana  Bo"));
            return;
        }
        QCOMPARE(p.session.PlayerName, Bytes("Zo-Ana  Bo"));
        // The result is set by hand so that AppendGame has a finished game to write without one
        // being played.
        p.session.GuessedWords = 1.0f;
        p.session.Points = 20.0f;
        p.end->AppendGame();
        const auto scores = h.read("Class1.zunt");
        QVERIFY(scores);
        const Bytes line = UnscrambleLine(scores->substr(0, scores->find('\r')));
        // The name is the last field of a score line, and "Zo-Ana  Bo" is ten characters long, so
        // the last ten are compared. Asking for more than ten first keeps the subtraction in range
        // and shows that other fields stand before the name.
        QVERIFY2(line.size() > 10 && line.substr(line.size() - 10) == "Zo-Ana  Bo", line.c_str());
    }
};

// Supplies main() with the application object that widgets need. The moc file is included after it
// because a class with Q_OBJECT defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(MainMenuTest)
#include "main_menu_test.moc"
