// SPDX-License-Identifier: MIT
// The answers to the questions that start, leave or return from a game,
// given through the real message box on the real screens of a game in
// progress: what the player finds afterwards (the main menu's entry field
// plain or masked, a new round or none, the program's end) and whether the
// game went into the high-score file.
#include "support/box_texts.h"
#include "support/ui_harness.h"

#include "screens/end_screen.h"
#include "screens/main_menu.h"
#include "screens/message_box.h"
#include "screens/play_screen.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>

using namespace zunt;
using namespace zunt::test;

namespace {

// What the player finds once the box is answered.
enum class After {
    SameScreen,   // the raiser is back, enabled and active; the game goes on
    NewRound,     // a new game against the computer has started on the play screen
    MaskedEntry,  // the main menu asks the second player for a masked word
    MainMenu,     // the main menu, no entry field, no round
    ProgramEnded, // the orderly end: the settings file is written back
};

// A game against the computer in progress, its first word won and the
// second one drawn, started from the main menu as the player starts it.
class Game {
public:
    bool start(bool online) {
        h.writeWords("Words1.zunt", std::vector<Bytes>(6, "cat"));
        p = &h.create();
        h.start();
        if (!WaitActive(p->menu))
            return false;
        // The account check has ended with an account, or has not ended:
        // New Game starts at once with the name either way.
        p->accountCheckDone = online;
        p->session.PlayerName = "Tester";
        Click(p->menu->newGameImage);
        if (!roundOn() || !win())
            return false;
        Click(p->end->nextImage);
        return roundOn();
    }

    // The play screen is up with a fresh round; its clock is left alone.
    bool roundOn() {
        if (!WaitActive(p->play))
            return false;
        p->play->clockTimer->stop();
        return p->round.Outcome == Outcome::None && p->round.Mistakes == 0;
    }

    void type(const char* letters) {
        for (const char* c = letters; *c; ++c) {
            const QString t(QChar::fromLatin1(*c));
            QKeyEvent press(QEvent::KeyPress, QChar::fromLatin1(*c).toUpper().unicode(),
                            Qt::NoModifier, t);
            QApplication::sendEvent(p->play->keyCatcher, &press);
        }
    }
    bool win() {
        type("cat");
        return WaitActive(p->end);
    }
    bool lose() {
        type("bdefghijklm");
        return WaitActive(p->end);
    }

    int appended() const {
        const std::string text = h.read("Class1.zunt").value_or("");
        return int(std::count(text.begin(), text.end(), '\n'));
    }

    Harness h;
    Program* p = nullptr;
};

void Press(QWidget* w) {
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

// Answers in order: Y and N click Yes and No, r and e press Enter and Esc.
void Answer(MessageBox& box, char a) {
    switch (a) {
    case 'Y':
        Click(box.yesImage);
        break;
    case 'N':
        Click(box.noImage);
        break;
    case 'r':
        QTest::keyClick(box.keyCatcher, Qt::Key_Return);
        break;
    case 'e':
        QTest::keyClick(box.keyCatcher, Qt::Key_Escape);
        break;
    }
}

} // namespace

class BoxAnswersTest : public QObject {
    Q_OBJECT

    void addColumns() {
        QTest::addColumn<QString>("how");  // how the player asks to leave
        QTest::addColumn<bool>("online");  // an online account: the upload is offered
        QTest::addColumn<QString>("code"); // the question that comes
        QTest::addColumn<QString>("answers");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("appended"); // lines in the high-score file afterwards
    }

    void run() {
        QFETCH(QString, how);
        QFETCH(bool, online);
        QFETCH(QString, code);
        QFETCH(QString, answers);
        QFETCH(int, after);
        QFETCH(int, appended);
        Game g;
        QVERIFY(g.start(online));
        Program& p = *g.p;
        ui::BorderlessForm* raiser = p.play;
        const bool fromEnd = how.startsWith("end");
        if (fromEnd) {
            QVERIFY(how == "end lost" ? g.lose() : g.win());
            raiser = p.end;
        }
        const float points = p.session.Points;
        const float words = p.session.GuessedWords;
        const std::int32_t tried = p.round.TriedCount;

        if (how.endsWith("close")) {
            Click(fromEnd ? p.end->closeImage : p.play->closeImage);
        } else if (how.endsWith("new game") || how.endsWith("hang a friend")) {
            const bool newGame = how.endsWith("new game");
            if (fromEnd) {
                Press(p.end->fileHead);
                Click(newGame ? p.end->newGameItem : p.end->hangFriendItem);
            } else {
                Press(p.play->fileHead);
                Click(newGame ? p.play->newGameItem : p.play->hangFriendItem);
            }
        } else {
            Click(p.end->playAgainImage);
        }
        MessageBox& box = *p.box;
        ZUNT_VERIFY_ACTIVE(&box);
        QCOMPARE(QString::fromStdString(box.code()), code);
        for (int k = 0; k < answers.size(); ++k) {
            Answer(box, answers[k].toLatin1());
            if (k + 1 < answers.size()) {
                // Yes with an online account first offers the upload.
                QVERIFY(box.isVisible());
                QCOMPARE(box.state(), MessageBoxState::UploadOffered);
                QCOMPARE(box.textLabel->text(),
                         QString::fromUtf8(ShownText("", "the upload offer").english));
                QCOMPARE(g.appended(), 0);
            }
        }

        switch (After(after)) {
        case After::SameScreen:
            ZUNT_VERIFY_ACTIVE(raiser);
            QVERIFY(!box.isVisible());
            QVERIFY(raiser->isEnabled());
            QVERIFY(!p.menu->isVisible());
            QCOMPARE(p.round.TriedCount, tried);
            QCOMPARE(p.session.GuessedWords, words);
            break;
        case After::NewRound:
            QVERIFY(g.roundOn());
            QVERIFY(!p.menu->isVisible() && !p.end->isVisible() && !box.isVisible());
            QVERIFY(p.play->isEnabled());
            QCOMPARE(p.entryMode, EntryMode::PlayerName);
            QCOMPARE(p.session.PlayerName, Bytes("Tester"));
            QCOMPARE(p.session.GuessedWords, 0.0f);
            QCOMPARE(p.session.Points, 0.0f);
            // A game against the computer: the won word scores and Next is offered.
            QVERIFY(g.win());
            QCOMPARE(p.session.Points, 20.0f);
            QVERIFY(p.end->nextImage->isVisible());
            break;
        case After::MaskedEntry:
            ZUNT_VERIFY_ACTIVE(p.menu);
            QVERIFY(!p.play->isVisible() && !p.end->isVisible() && !box.isVisible());
            QCOMPARE(p.entryMode, EntryMode::SecretWord);
            QVERIFY(p.menu->entryField->isVisible());
            QCOMPARE(p.menu->entryField->echoMode(), QLineEdit::Password);
            QTRY_VERIFY(p.menu->entryField->hasFocus());
            break;
        case After::MainMenu:
            ZUNT_VERIFY_ACTIVE(p.menu);
            QVERIFY(!p.play->isVisible() && !p.end->isVisible() && !box.isVisible());
            QVERIFY(!p.menu->entryField->isVisible());
            QCOMPARE(p.entryMode, EntryMode::None);
            QVERIFY(p.play->isEnabled() && p.end->isEnabled() && p.menu->isEnabled());
            QCOMPARE(p.session.Points, points); // no new game started
            break;
        case After::ProgramEnded:
            QCOMPARE(g.h.endCode, std::optional<int>(0));
            QCOMPARE(g.h.read("Options.ini"), std::optional<std::string>(DefaultOptions()));
            break;
        }
        if (After(after) != After::ProgramEnded)
            QVERIFY(!g.h.endCode);
        QCOMPARE(g.appended(), appended);
    }

private slots:
    // The play screen's three questions, in the second round of a game with
    // one word won.
    void fromThePlayScreen_data() {
        addColumns();
        const int same = int(After::SameScreen);
        QTest::newRow("close, Yes") << "play close" << false << "terminate2"
                                    << "Y" << int(After::ProgramEnded) << 0;
        QTest::newRow("close, Esc") << "play close" << false << "terminate2"
                                    << "e" << same << 0;
        QTest::newRow("new game, Yes") << "play new game" << false << "F1;2B;NG"
                                       << "Y" << int(After::NewRound) << 0;
        QTest::newRow("new game, No") << "play new game" << false << "F1;2B;NG"
                                      << "N" << same << 0;
        QTest::newRow("hang a friend, Enter") << "play hang a friend" << false << "F1;2B;HF"
                                              << "r" << int(After::MaskedEntry) << 1;
        QTest::newRow("hang a friend, No") << "play hang a friend" << true << "F1;2B;HF"
                                           << "N" << same << 0;
    }
    void fromThePlayScreen() { run(); }

    // The end screen's questions after the second word, won or lost, without
    // and with an online account (then the first Yes offers the upload, and
    // No to the offer leaves without sending).
    void fromTheEndScreen_data() {
        addColumns();
        const int same = int(After::SameScreen);
        const int newRound = int(After::NewRound);
        const int masked = int(After::MaskedEntry);
        const int menu = int(After::MainMenu);
        const int ended = int(After::ProgramEnded);
        QTest::newRow("close, Yes") << "end close" << false << "terminate4"
                                    << "Y" << ended << 1;
        QTest::newRow("close, No") << "end close" << false << "terminate4"
                                   << "N" << same << 0;
        QTest::newRow("new game, Yes") << "end new game" << false << "F1;2B;NG4"
                                       << "Y" << newRound << 1;
        QTest::newRow("new game, Esc") << "end new game" << false << "F1;2B;NG4"
                                       << "e" << same << 0;
        QTest::newRow("hang a friend, Yes") << "end hang a friend" << false << "F1;2B;HF4"
                                            << "Y" << masked << 1;
        QTest::newRow("play again, Enter") << "end again" << false << "NewGame"
                                           << "r" << menu << 1;
        QTest::newRow("play again, No") << "end again" << false << "NewGame"
                                        << "N" << same << 0;
        QTest::newRow("lost, play again, No") << "end lost" << false << "F4;PlayAgain"
                                              << "N" << menu << 1;
        QTest::newRow("online close, offer declined") << "end close" << true << "terminate4"
                                                      << "YN" << ended << 1;
        QTest::newRow("online new game, offer declined") << "end new game" << true << "F1;2B;NG4"
                                                         << "YN" << newRound << 1;
        QTest::newRow("online hang a friend, offer declined")
            << "end hang a friend" << true << "F1;2B;HF4"
            << "re" << masked << 1;
        QTest::newRow("online play again, offer declined") << "end again" << true << "NewGame"
                                                           << "YN" << menu << 1;
        QTest::newRow("online new game, No") << "end new game" << true << "F1;2B;NG4"
                                             << "N" << same << 0;
    }
    void fromTheEndScreen() { run(); }
};

QTEST_MAIN(BoxAnswersTest)
#include "box_answers_test.moc"
