// SPDX-License-Identifier: MIT
// The play screen with its keyboards, clock, menus and leave questions, and
// the end-of-round screen with its scoring, next-word draw and high-score
// append, driven the way the main menu hands a game over.
#include "support/box_texts.h"
#include "support/ui_harness.h"

#include "rules/command_table.h"
#include "rules/word_draw.h"
#include "screens/about_screen.h"
#include "screens/end_screen.h"
#include "screens/keyboard.h"
#include "screens/main_menu.h"
#include "screens/message_box.h"
#include "screens/options_screen.h"
#include "screens/play_screen.h"
#include "screens/screen_menus.h"
#include "toolkit/image_list.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

using namespace zunt;
using namespace zunt::test;

namespace {

// cp1251 text written as bytes, shown as a QString where a label holds it.
QString Cp(const char* bytes) {
    return ui::FromCp1251(bytes);
}

// Waits for the program's own activation of a window; never asks for it.
bool Active(QWidget* w) {
    return WaitActive(w);
}

bool SamePicture(const QPixmap& a, const QPixmap& b) {
    return !a.isNull() && !b.isNull() && a.toImage() == b.toImage();
}

// A program whose main menu is up, ready to hand rounds to the play screen.
class Game {
public:
    explicit Game(const char* language = "1", const char* rule = "1")
        : h(DefaultOptions(language, rule)) {}

    bool start() {
        p = &h.create();
        h.start();
        return Active(p->menu);
    }

    // As the main menu does: state set, clock at zero, play screen shown.
    bool play(const Bytes& word, EntryMode mode = EntryMode::PlayerName) {
        p->entryMode = mode;
        p->pendingWord = word;
        p->round.ElapsedSeconds = 0;
        p->play->showActive();
        p->menu->hide();
        if (!Active(p->play))
            return false;
        // The tests drive the clock themselves.
        p->play->clockTimer->stop();
        return true;
    }

    // A game against the computer on a word list, first word drawn as the
    // main menu draws it.
    bool newGame(const std::vector<Bytes>& words) {
        h.writeWords("Words1.zunt", words);
        FirstWordDraw draw = DrawFirstWord(h.path(), Language::English, p->now());
        if (draw.Status != FirstWordStatus::Ok)
            return false;
        p->session = GameSession{"Tester", 0.0f, 0.0f};
        p->wordList = draw.WordList;
        p->remainingWords = draw.RemainingWords;
        return play(draw.PendingWord);
    }

    PlayScreen& play() const { return *p->play; }
    EndScreen& end() const { return *p->end; }
    QString pattern() const { return play().wordLabel->text(); }
    LetterKey* key(std::uint8_t letter) const { return p->play->keyboards().button(letter); }

    // Typed characters as the keyboard delivers them (Cyrillic included).
    void type(const QString& text) const {
        for (QChar c : text) {
            const int key = c.toUpper().unicode();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(play().keyCatcher, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(play().keyCatcher, &release);
        }
    }
    void type(const char* cp1251) const { type(Cp(cp1251)); }

    // Enters letters until the word is complete; returns whether the end screen came.
    bool guessAll(const char* letters) const {
        type(letters);
        return Active(p->end);
    }

    // No to the box's question: the raiser is back, enabled.
    bool answerNo() const {
        if (!Active(p->box))
            return false;
        QTest::keyClick(p->box->keyCatcher, Qt::Key_Escape);
        return !p->box->isVisible();
    }

    Harness h;
    Program* p = nullptr;
};

// Watches for the standard error display while it lives, takes its text and
// closes it.
class ErrorDisplay {
public:
    ErrorDisplay() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                box->accept();
            }
        });
        timer_.start();
    }
    QString text;

private:
    QTimer timer_;
};

void Press(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(w, button, Qt::NoModifier, at);
    QTest::mouseRelease(w, button, Qt::NoModifier, at);
}

void Enter(QWidget* w) {
    const QPoint local(w->width() / 2, w->height() / 2);
    QEnterEvent e(local, w->mapTo(w->window(), local), w->mapToGlobal(local));
    QApplication::sendEvent(w, &e);
}

void Leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

} // namespace

class PlayUiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::LoadBundledFonts(); }

    // Clicks and typed keys of an English round; used letters are dropped.
    void englishLetters() {
        Game g;
        QVERIFY(g.start());
        QVERIFY(g.play("gallows"));
        QCOMPARE(g.pattern(), QStringLiteral("G _ _ _ _ _ S "));
        QVERIFY(g.play().letterBars[0]->isVisible() && g.play().letterBars[1]->isVisible());
        QVERIFY(!g.play().letterBars[2]->isVisible() && !g.play().letterBars[3]->isVisible() &&
                !g.play().letterBars[4]->isVisible());
        QCOMPARE(g.play().letterBars[0]->palette().color(QPalette::Window), QColor(246, 212, 151));
        QVERIFY(g.play().keyCatcher->hasFocus());

        Click(g.key('A')); // A
        QVERIFY(!g.key('A')->isEnabled());
        QCOMPARE(g.pattern(), QStringLiteral("G A _ _ _ _ S "));
        QVERIFY(g.play().keyCatcher->hasFocus()); // a click leaves the focus with the catcher

        g.type("l");
        QVERIFY(!g.key('L')->isEnabled());
        QCOMPARE(g.pattern(), QStringLiteral("G A L L _ _ S "));
        const std::int32_t tried = g.p->round.TriedCount;
        g.type("LaA"); // letters already entered, in either case
        QCOMPARE(g.p->round.TriedCount, tried);
        QCOMPARE(g.p->round.Mistakes, 0);

        g.type(QString::fromUtf8("ж1 -")); // another alphabet, a digit, a blank, a hyphen
        QCOMPARE(g.p->round.TriedCount, tried);
        QVERIFY(!g.play().gallows->hasPicture());

        g.type("z");
        QVERIFY(!g.key('Z')->isEnabled());
        QCOMPARE(g.p->round.Mistakes, 1);
        QVERIFY(SamePicture(g.play().gallows->picture(), ui::ImageList::Get("Gallows").frame(0)));
        // Every other button is still there to click.
        int enabled = 0;
        for (LetterKey* k : g.play().keyboards().buttons())
            enabled += k->isEnabled();
        QCOMPARE(enabled, 56 - 3);
    }

    // Typed Cyrillic letters in a Bulgarian round, Ы without a button.
    void bulgarianLetters() {
        Game g("2");
        QVERIFY(g.start());
        QVERIFY(g.play("\xEA\xEE\xF2\xEA\xE0"));          // котка
        QCOMPARE(g.pattern(), Cp("\xCA _ _ \xCA \xC0 ")); // К _ _ К А
        QVERIFY(!g.play().letterBars[0]->isVisible() && !g.play().letterBars[1]->isVisible());
        QVERIFY(g.play().letterBars[2]->isVisible() && g.play().letterBars[3]->isVisible() &&
                g.play().letterBars[4]->isVisible());

        g.type("\xEE"); // о
        QVERIFY(!g.key(0xCE)->isEnabled());
        QCOMPARE(g.pattern(), Cp("\xCA \xCE _ \xCA \xC0 "));

        g.type("tb"); // Latin letters are no letters of this round
        QCOMPARE(g.p->round.TriedCount, 3);

        g.type("\xFB"); // ы
        QCOMPARE(g.p->round.Mistakes, 1);
        QCOMPARE(int(g.p->round.TriedLetters.back()), 0xDB);
        int enabled = 0;
        for (LetterKey* k : g.play().keyboards().buttons())
            enabled += k->isEnabled();
        QCOMPARE(enabled, 55);
        g.type("\xDB\xFB"); // Ы, ы again
        QCOMPARE(g.p->round.Mistakes, 1);
        QCOMPARE(g.p->round.TriedCount, 4);

        // The edge letter stands among the tried letters: typing it is ignored
        // and its button stays enabled.
        g.type("\xE0"); // а
        QVERIFY(g.key(0xC0)->isEnabled());
        QCOMPARE(g.p->round.TriedCount, 4);

        g.type("\xF2"); // т: the word is complete
        QVERIFY(Active(g.p->end));
        QCOMPARE(g.end().outcomeLabel->text(), QString::fromUtf8("Позна!"));
        QCOMPARE(g.end().wordLabel->text(), Cp("\xCA \xCE \xD2 \xCA \xC0 "));
    }

    // The next round in English after a Bulgarian one shows the English
    // keyboard, every button enabled again.
    void keyboardFollowsTheLanguage() {
        Game g("2");
        QVERIFY(g.start());
        QVERIFY(g.play("\xEA\xEE\xF2\xEA\xE0", EntryMode::SecretWord));
        g.type("\xEE\xF4");
        g.p->play->hide();
        g.p->menu->showActive();
        QVERIFY(Active(g.p->menu));
        g.p->options->setLanguage(Language::English);
        QVERIFY(g.play("gallows", EntryMode::SecretWord));
        QVERIFY(g.play().letterBars[0]->isVisible() && !g.play().letterBars[2]->isVisible());
        for (LetterKey* k : g.play().keyboards().buttons())
            QVERIFY(k->isEnabled());
        QCOMPARE(g.pattern(), QStringLiteral("G _ _ _ _ _ S "));
    }

    void leaveQuestions_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("code");
        QTest::newRow("Escape") << "esc"
                                << "terminate2";
        QTest::newRow("close image") << "close"
                                     << "terminate2";
        QTest::newRow("File Exit") << "exit"
                                   << "terminate2";
        QTest::newRow("File New game") << "newg"
                                       << "F1;2B;NG";
        QTest::newRow("File Hang a friend") << "hang"
                                            << "F1;2B;HF";
    }

    // Every way out of a round asks first; the round goes on after the box.
    void leaveQuestions() {
        QFETCH(QString, how);
        QFETCH(QString, code);
        Game g("2");
        QVERIFY(g.start());
        QVERIFY(g.play("\xEA\xEE\xF2\xEA\xE0"));
        g.type("\xEE\xF4"); // о, ф (a mistake)
        const QString before = g.pattern();
        PlayScreen& s = g.play();
        s.move(200, 120);
        if (how == "esc") {
            QTest::keyClick(s.keyCatcher, Qt::Key_Escape);
        } else if (how == "close") {
            Click(s.closeImage);
        } else {
            Press(s.fileHead, QPoint(5, 5));
            QVERIFY(s.newGameItem->isVisible());
            Click(how == "exit" ? s.exitItem : how == "newg" ? s.newGameItem : s.hangFriendItem);
            QVERIFY(!s.newGameItem->isVisible()); // the File menu closed
        }
        MessageBox& box = *g.p->box;
        QTRY_VERIFY(box.isVisible());
        QCOMPARE(QString::fromStdString(box.code()), code);
        QCOMPARE(box.textLabel->text(), QString::fromUtf8(ShownText(code.toStdString()).bulgarian));
        QCOMPARE(box.background->tag, RaisedByPlay);
        QTRY_COMPARE(box.pos(), s.pos() + QPoint(150, 150));
        QVERIFY(!s.isEnabled());
        QCOMPARE(g.p->round.TriedCount, 4); // Escape entered no letter

        // No to the question: the round stands as it was.
        QVERIFY(g.answerNo());
        QVERIFY(Active(&s));
        QVERIFY(s.isEnabled());
        QCOMPARE(g.pattern(), before);
        QCOMPARE(g.p->round.Mistakes, 1);
        QVERIFY(!g.key(0xCE)->isEnabled());
        QVERIFY(s.gallows->hasPicture());
    }

    // Minimised and restored, or after the about screen had the focus: the
    // round goes on as it stood.
    void roundGoesOnWhenTheFocusComesBack() {
        Game g;
        QVERIFY(g.start());
        QVERIFY(g.play("gallows"));
        PlayScreen& s = g.play();
        g.type("aq");
        const QString before = g.pattern();

        Click(s.minimiseImage);
        QTRY_VERIFY(s.isMinimized());
        // The window manager has iconified it once the focus is gone.
        QTRY_VERIFY(QApplication::activeWindow() != &s);
        s.showNormal();
        QVERIFY(Active(&s));
        QCOMPARE(g.pattern(), before);
        QCOMPARE(g.p->round.Mistakes, 1);
        QVERIFY(!g.key('A')->isEnabled());

        Press(s.moreHead, QPoint(5, 5));
        Click(s.aboutItem);
        QVERIFY(!s.aboutItem->isVisible()); // the More menu closed
        QTRY_VERIFY(g.p->about->isVisible());
        QTRY_COMPARE(g.p->about->pos(), s.pos() + QPoint(120, 80));
        QVERIFY(Active(g.p->about));
        Click(g.p->about->closeImage);
        QVERIFY(Active(&s));
        QCOMPARE(g.pattern(), before);
        QCOMPARE(g.p->round.TriedCount, 4);
    }

    void clockText_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "00:01";
        QTest::newRow("61") << 61 << "01:01";
        QTest::newRow("599") << 599 << "09:59";
        QTest::newRow("600") << 600 << "10:00";
        QTest::newRow("6000") << 6000 << "100:00";
    }
    void clockText() {
        QFETCH(int, n);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(ClockText(n)), text);
    }

    void clockInSinglePlayerGame() {
        Game g;
        QVERIFY(g.start());
        QVERIFY(g.play("gallows"));
        PlayScreen& s = g.play();
        QVERIFY(s.clockLabel->isVisible());
        QCOMPARE(s.clockLabel->text(), QStringLiteral("00:00"));
        s.onClockTick();
        QCOMPARE(s.clockLabel->text(), QStringLiteral("00:00"));
        s.onClockTick();
        QCOMPARE(s.clockLabel->text(), QStringLiteral("00:01"));
        for (int k = 2; k < 601; ++k)
            s.onClockTick();
        QCOMPARE(s.clockLabel->text(), QStringLiteral("10:00"));
        QCOMPARE(g.p->round.ElapsedSeconds, 601);

        // The clock stops with the round and keeps its value for the points.
        QVERIFY(g.guessAll("alow"));
        QVERIFY(!s.clockTimer->isActive());
        QCOMPARE(g.p->round.ElapsedSeconds, 601);
        QCOMPARE(g.p->session.Points, 10.0f);
    }

    void clockHiddenInTwoPlayerGame() {
        Game g;
        QVERIFY(g.start());
        QVERIFY(g.play("gallows", EntryMode::SecretWord));
        PlayScreen& s = g.play();
        QVERIFY(!s.clockLabel->isVisible());
        for (int k = 0; k < 5; ++k)
            s.onClockTick();
        QVERIFY(!s.clockLabel->isVisible());
        QCOMPARE(g.p->round.ElapsedSeconds, 0);
    }

    // Outside a single-player round the clock sleeps: nothing wakes an idle
    // program once a second. A round left for the main menu stops it at its
    // next tick; the next game's round wakes it, counting from 00:00.
    void clockSleepsOutsideASinglePlayerRound() {
        Game g;
        QVERIFY(g.start());
        PlayScreen& s = g.play();
        QVERIFY(!s.clockTimer->isActive());
        const auto newGame = [&g, &s] {
            g.p->entryMode = EntryMode::PlayerName;
            g.p->pendingWord = "gallows";
            s.ShowFirstWord();
            g.p->menu->hide();
            return Active(&s) && s.clockTimer->isActive();
        };
        QVERIFY(newGame());

        // Left for the main menu (as the leave question's Yes does): its
        // activation ends the game mode.
        s.hide();
        g.p->ShowMainMenu();
        QVERIFY(Active(g.p->menu));
        QTRY_VERIFY(!s.clockTimer->isActive());

        QVERIFY(newGame());
        s.clockTimer->stop(); // the test drives the clock from here
        QCOMPARE(s.clockLabel->text(), QStringLiteral("00:00"));
        s.onClockTick();
        s.onClockTick();
        QCOMPARE(s.clockLabel->text(), QStringLiteral("00:01"));
    }

    // Ten misses: the gallows grow frame by frame, then the end screen shows
    // the loss without Next and Play Again asks to send the score.
    void lostWord() {
        Game g;
        QVERIFY(g.start());
        QVERIFY(g.play("gallows"));
        const auto& gallows = ui::ImageList::Get("Gallows");
        const char misses[] = "bcdefhijkm";
        for (int k = 0; k < 9; ++k) {
            g.type(QString(QChar(misses[k])));
            QCOMPARE(g.p->round.Mistakes, k + 1);
            QVERIFY(SamePicture(g.play().gallows->picture(), gallows.frame(k)));
        }
        QVERIFY(g.play().isVisible());
        g.type("m");
        QVERIFY(Active(g.p->end));
        QVERIFY(!g.play().isVisible());
        EndScreen& e = g.end();
        QCOMPARE(e.outcomeLabel->text(), QStringLiteral("You Lose! :P"));
        QCOMPARE(e.wordLabel->text(), QStringLiteral("G _ _ _ _ _ S "));
        QVERIFY(SamePicture(e.gallows->picture(), gallows.frame(9)));
        QVERIFY(!e.nextImage->isVisible());
        QVERIFY(e.playAgainImage->isVisible());
        QCOMPARE(g.p->session.Points, 0.0f);

        QTest::keyClick(e.keyCatcher, Qt::Key_Return); // no Next: nothing happens
        QTest::keyClick(e.keyCatcher, Qt::Key_Space);
        QVERIFY(e.isVisible());
        QVERIFY(!g.p->box->isVisible());

        Click(e.playAgainImage);
        QTRY_VERIFY(g.p->box->isVisible());
        QCOMPARE(g.p->box->code(), std::string("F4;PlayAgain"));
        QCOMPARE(g.p->box->background->tag, RaisedByEnd);
        QVERIFY(!e.isEnabled());
    }

    // A list of five lines is a game of three words: two Next, then the
    // congratulation, which adds no points.
    void wholeGameWon() {
        Game g;
        QVERIFY(g.start());
        QVERIFY(g.newGame({"cat", "cat", "cat", "cat", "cat"}));
        for (int word = 1; word <= 3; ++word) {
            QCOMPARE(g.pattern(), QStringLiteral("_ _ _ "));
            QVERIFY(g.guessAll("cat"));
            EndScreen& e = g.end();
            QCOMPARE(g.p->session.GuessedWords, float(word));
            if (word < 3) {
                QCOMPARE(e.outcomeLabel->text(), QStringLiteral("You Win!"));
                QCOMPARE(e.wordLabel->text(), QStringLiteral("C A T "));
                QVERIFY(e.nextImage->isVisible());
                QVERIFY(!e.completionLabel->isVisible());
                QCOMPARE(g.p->session.Points, 20.0f * word);
                g.h.setTime(UtcTime{31, 23, 59, 59, 0});
                Click(e.nextImage); // Next
                QVERIFY(Active(g.p->play));
                QVERIFY(!e.isVisible());
                g.play().clockTimer->stop();
            }
        }
        EndScreen& e = g.end();
        QCOMPARE(e.outcomeLabel->text(), QStringLiteral("Congratulations! You Win!"));
        QVERIFY(e.completionLabel->isVisible());
        QCOMPARE(e.completionLabel->text(), QStringLiteral("with 3 guessed words"));
        QVERIFY(!e.nextImage->isVisible());
        QCOMPARE(g.p->session.Points, 40.0f);
        QCOMPARE(g.p->round.Outcome, Outcome::GameWon);

        // The completion stays on screen when the focus comes back.
        QTest::keyClick(e.keyCatcher, Qt::Key_Return);
        QVERIFY(!g.p->box->isVisible());
        Click(e.closeImage);
        QVERIFY(g.answerNo());
        QVERIFY(Active(&e));
        QVERIFY(e.completionLabel->isVisible());
        QVERIFY(!e.nextImage->isVisible());
        QCOMPARE(g.p->session.Points, 40.0f);

        // Play Again after a complete game offers the upload.
        Click(e.playAgainImage);
        QTRY_VERIFY(g.p->box->isVisible());
        QCOMPARE(g.p->box->code(), std::string("F4;PlayAgain"));
    }

    // The points of a won word are added once, however often the end screen
    // is activated; Enter then draws the next word.
    void scoredOncePerRound() {
        Game g;
        QVERIFY(g.start());
        QVERIFY(g.newGame({"cat", "dog", "owl", "elk", "ant", "bee"}));
        PlayScreen& s = g.play();
        g.p->round.ElapsedSeconds = 95;
        const Bytes word = g.p->round.SecretWord;
        g.type("qz"); // two mistakes in any of these words
        QVERIFY(g.guessAll(QString::fromLatin1(word.c_str()).toLower().toLatin1().constData()));
        EndScreen& e = g.end();
        QCOMPARE(g.p->session.Points, 15.0f); // 20 - 95/30 - 2

        for (int k = 0; k < 2; ++k) {
            Click(e.closeImage); // the quit question takes the focus...
            QTRY_VERIFY(g.p->box->isVisible());
            QCOMPARE(g.p->box->code(), std::string("terminate4"));
            QVERIFY(g.answerNo()); // ...and gives it back
            QVERIFY(Active(&e));
            QVERIFY(e.nextImage->isVisible());
        }
        Press(e.moreHead, QPoint(5, 5)); // another screen has the focus for a while
        Click(e.aboutItem);
        QVERIFY(Active(g.p->about));
        Click(g.p->about->closeImage);
        QVERIFY(Active(&e));
        QCOMPARE(g.p->session.Points, 15.0f);

        const std::int32_t remaining = g.p->remainingWords;
        QTest::keyClick(e.keyCatcher, Qt::Key_Return);
        QVERIFY(Active(&s));
        QCOMPARE(g.p->remainingWords, remaining - 1);
        QCOMPARE(g.p->round.Outcome, Outcome::None);
        QCOMPARE(g.p->round.Mistakes, 0);
        QVERIFY(!s.gallows->hasPicture());
    }

    void nextWordCannotBeDrawn_data() {
        QTest::addColumn<bool>("badLine");
        QTest::newRow("only blank words left") << false;
        QTest::newRow("a line that is no hexadecimal text") << true;
    }

    // Next on a list that has no word left ends the game as complete; a
    // damaged line is reported and the screen stays.
    void nextWordCannotBeDrawn() {
        QFETCH(bool, badLine);
        Game g;
        QVERIFY(g.start());
        g.p->session = GameSession{"Tester", 0.0f, 0.0f};
        g.p->wordList.assign(5, badLine ? Bytes("zz") : ScrambleLine(" "));
        g.p->remainingWords = 4;
        QVERIFY(g.play("cat"));
        QVERIFY(g.guessAll("cat"));
        EndScreen& e = g.end();
        QVERIFY(e.nextImage->isVisible());
        ErrorDisplay error;
        Click(e.nextImage);
        const QString shown = error.text;
        QVERIFY(e.isVisible());
        QVERIFY(!g.play().isVisible());
        if (badLine) {
            QVERIFY(!shown.isEmpty());
            QCOMPARE(e.outcomeLabel->text(), QString());
            QCOMPARE(e.wordLabel->text(), QString());
        } else {
            QCOMPARE(e.outcomeLabel->text(), QStringLiteral("Congratulations! You Win!"));
            QCOMPARE(e.completionLabel->text(), QStringLiteral("with 1 guessed words"));
            QVERIFY(!e.nextImage->isVisible());
            QCOMPARE(g.p->round.Outcome, Outcome::GameWon);
        }
    }

    // Next on a list line of more than 38 digits raises the damaged-list
    // notice instead of playing a word of megabytes; Close leaves the end
    // screen as it was.
    void overLongNextWordIsRefused() {
        Game g;
        QVERIFY(g.start());
        g.p->session = GameSession{"Tester", 0.0f, 0.0f};
        g.p->wordList.assign(5, Bytes(1 << 20, '0'));
        g.p->remainingWords = 4;
        QVERIFY(g.play("cat"));
        QVERIFY(g.guessAll("cat"));
        EndScreen& e = g.end();
        Click(e.nextImage);
        MessageBox& box = *g.p->box;
        QTRY_VERIFY(box.isVisible());
        QCOMPARE(box.code(), std::string("F1;1B"));
        QCOMPARE(box.text(), Bytes("The word list \"Words1.zunt\" is damaged!"));
        QVERIFY(e.isVisible());
        QVERIFY(!g.play().isVisible());
        QCOMPARE(g.p->remainingWords, 4);
        Click(box.closeImage);
        QTRY_VERIFY(!box.isVisible());
        QVERIFY(e.isVisible() && e.isEnabled());
        QVERIFY(e.nextImage->isVisible());
    }

    void endMessages_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("code");
        QTest::newRow("close image") << "close"
                                     << "terminate4";
        QTest::newRow("Escape") << "esc"
                                << "terminate4";
        QTest::newRow("Play Again after a win") << "again"
                                                << "NewGame";
        QTest::newRow("File New game") << "newg"
                                       << "F1;2B;NG4";
        QTest::newRow("File Hang a friend") << "hang"
                                            << "F1;2B;HF4";
    }

    void endMessages() {
        QFETCH(QString, how);
        QFETCH(QString, code);
        Game g("2");
        QVERIFY(g.start());
        QVERIFY(g.play("\xEA\xEE\xF2\xEA\xE0"));
        QVERIFY(g.guessAll("\xEE\xF2"));
        EndScreen& e = g.end();
        e.move(100, 60);
        if (how == "close")
            Click(e.closeImage);
        else if (how == "esc")
            QTest::keyClick(e.keyCatcher, Qt::Key_Escape);
        else if (how == "again")
            Click(e.playAgainImage);
        else {
            Press(e.fileHead, QPoint(5, 5));
            Click(how == "newg" ? e.newGameItem : e.hangFriendItem);
        }
        MessageBox& box = *g.p->box;
        QTRY_VERIFY(box.isVisible());
        QCOMPARE(QString::fromStdString(box.code()), code);
        QCOMPARE(box.textLabel->text(), QString::fromUtf8(ShownText(code.toStdString()).bulgarian));
        QCOMPARE(box.background->tag, RaisedByEnd);
        QTRY_COMPARE(box.pos(), e.pos() + QPoint(150, 150));
        QVERIFY(!e.isEnabled());
    }

    void questionTexts_data() {
        QTest::addColumn<bool>("bulgarian");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("code");
        const std::pair<const char*, const char*> ways[] = {
            {"play close", "terminate2"},       {"play new game", "F1;2B;NG"},
            {"play hang a friend", "F1;2B;HF"}, {"end close", "terminate4"},
            {"end new game", "F1;2B;NG4"},      {"end hang a friend", "F1;2B;HF4"},
            {"end again", "NewGame"},           {"end lost", "F4;PlayAgain"},
        };
        for (bool bg : {false, true})
            for (const auto& [how, code] : ways)
                QTest::addRow("%s, %s", how, bg ? "Bulgarian" : "English") << bg << how << code;
    }

    // Every question of the play and end screens, as the player reads it.
    void questionTexts() {
        QFETCH(bool, bulgarian);
        QFETCH(QString, how);
        QFETCH(QString, code);
        Game g(bulgarian ? "2" : "1");
        QVERIFY(g.start());
        g.p->session = GameSession{"Tester", 0.0f, 0.0f};
        QVERIFY(g.play(bulgarian ? "\xEA\xEE\xF2\xEA\xE0" : "gallows")); // котка
        ui::BorderlessForm* raiser = g.p->play;
        if (how == "end lost") {
            g.type(bulgarian ? "\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEB" : "bcdefhijkm");
            QVERIFY(Active(g.p->end));
            raiser = g.p->end;
        } else if (how.startsWith("end")) {
            QVERIFY(g.guessAll(bulgarian ? "\xEE\xF2" : "alow"));
            raiser = g.p->end;
        }
        if (how.endsWith("close")) {
            Click(Child<QWidget>(raiser, "closeImage"));
        } else if (how.endsWith("new game") || how.endsWith("hang a friend")) {
            Press(Child<QWidget>(raiser, "fileHead"), QPoint(5, 5));
            Click(Child<QWidget>(raiser,
                                 how.endsWith("new game") ? "newGameItem" : "hangFriendItem"));
        } else {
            Click(g.end().playAgainImage);
        }
        MessageBox& box = *g.p->box;
        QVERIFY(Active(&box));
        QCOMPARE(QString::fromStdString(box.code()), code);
        const ShownBoxText& row = ShownText(code.toStdString());
        QCOMPARE(box.textLabel->text(), QString::fromUtf8(InLanguage(row, bulgarian)));
    }

    // A two-player round: no Next, no points, Play Again back to the main
    // menu, close ends the program; all without a question.
    void twoPlayerEnd() {
        Game g;
        QVERIFY(g.start());
        QVERIFY(g.play("cat", EntryMode::SecretWord));
        QVERIFY(g.guessAll("cat"));
        EndScreen& e = g.end();
        QVERIFY(!e.nextImage->isVisible());
        QCOMPARE(g.p->session.Points, 0.0f);
        QCOMPARE(g.p->session.GuessedWords, 1.0f);
        Click(e.playAgainImage);
        QVERIFY(Active(g.p->menu));
        QVERIFY(!e.isVisible());
        QVERIFY(!g.p->box->isVisible());

        QVERIFY(g.play("cat", EntryMode::SecretWord));
        QVERIFY(g.guessAll("cat"));
        Click(e.closeImage);
        QVERIFY(g.h.endCode.has_value());
        QVERIFY(!g.p->box->isVisible());
    }

    // One append per game, whatever calls the append how often; the next
    // game is appended again.
    void appendOncePerGame() {
        Game g;
        QVERIFY(g.start());
        QVERIFY(g.newGame({"cat", "cat", "cat", "cat", "cat"}));
        QVERIFY(g.guessAll("cat"));
        g.end().AppendGame();
        g.end().AppendGame();
        auto lines = [&g] {
            const auto text = g.h.read("Class1.zunt");
            return text ? std::count(text->begin(), text->end(), '\n') : 0;
        };
        QCOMPARE(lines(), 1);

        g.end().hide();
        QVERIFY(g.newGame({"cat", "cat", "cat", "cat", "cat"}));
        QVERIFY(g.guessAll("cat"));
        g.end().AppendGame();
        QCOMPARE(lines(), 2);
    }

    void leavingThroughTheBox_data() {
        QTest::addColumn<bool>("lose");
        QTest::newRow("lost word, No to sending") << true;
        QTest::newRow("won word, Yes to leaving") << false;
    }

    // The box's answers append the game once and bring the main menu back.
    void leavingThroughTheBox() {
        QFETCH(bool, lose);
        Game g;
        QVERIFY(g.start());
        QVERIFY(g.newGame({"cat", "cat", "cat", "cat", "cat", "cat"}));
        QVERIFY(g.guessAll("cat"));
        EndScreen& e = g.end();
        if (lose) {
            Click(e.nextImage);
            QVERIFY(Active(g.p->play));
            g.type("bdefghijk");
            QVERIFY(g.guessAll("l"));
        }
        Click(e.playAgainImage);
        MessageBox& box = *g.p->box;
        QTRY_VERIFY(box.isVisible());
        QCOMPARE(box.code(), std::string(lose ? "F4;PlayAgain" : "NewGame"));
        QVERIFY(Active(&box));
        if (lose)
            box.onNoClicked(); // No
        else
            box.onYesClicked(); // Yes
        QVERIFY(Active(g.p->menu));
        QVERIFY(!e.isVisible());
        QVERIFY(e.isEnabled());
        const auto text = g.h.read("Class1.zunt");
        QVERIFY(text);
        QCOMPARE(std::count(text->begin(), text->end(), '\n'), 1);
        e.AppendGame(); // once per game
        QCOMPARE(g.h.read("Class1.zunt"), text);
    }

    // A high-score file that cannot be written is reported, and the game
    // can still be appended later.
    void failedAppendIsReported() {
        Game g;
        QVERIFY(g.start());
        QVERIFY(g.newGame({"cat", "cat", "cat", "cat", "cat"}));
        QVERIFY(g.guessAll("cat"));
        std::filesystem::create_directory(g.h.path() / "Class1.zunt");
        ErrorDisplay error;
        g.end().AppendGame();
        const QString shown = error.text;
        QVERIFY(!shown.isEmpty());
        QVERIFY(!g.p->gameAppended);

        std::filesystem::remove(g.h.path() / "Class1.zunt");
        g.end().AppendGame();
        QVERIFY(g.p->gameAppended);
        QVERIFY(g.h.exists("Class1.zunt"));
    }

    // Opening, switching and closing the drop-down menus by press and hover.
    void menus() {
        Game g("2");
        QVERIFY(g.start());
        QVERIFY(g.play("\xEA\xEE\xF2\xEA\xE0"));
        PlayScreen& s = g.play();
        const auto& heads = ui::ImageList::Get("MenuHeads");
        QVERIFY(SamePicture(s.fileHead->picture(), heads.frame(6)));

        Press(s.fileHead, QPoint(5, 5));
        QCOMPARE(s.fileHead->tag, 1);
        QVERIFY(SamePicture(s.fileHead->picture(), heads.frame(8)));
        QVERIFY(SamePicture(s.newGameItem->picture(), ui::ImageList::Get("FileItems").frame(6)));
        for (const char* piece :
             {"fileTopEdge", "newGameItem", "hangFriendItem", "exitItem", "fileBottomEdge"})
            QVERIFY2(Child<QWidget>(&s, piece)->isVisible(), piece);
        // The edges show their own pictures, drawn like the items.
        QVERIFY(SamePicture(s.menus().fileTopEdge->picture(),
                            ui::ImageList::Get("FileStart").frame(0)));
        QVERIFY(SamePicture(s.menus().fileBottomEdge->picture(),
                            ui::ImageList::Get("FileEnd").frame(0)));
        Enter(s.newGameItem);
        QVERIFY(SamePicture(s.newGameItem->picture(), ui::ImageList::Get("FileItems").frame(9)));
        Leave(s.newGameItem);
        QVERIFY(SamePicture(s.newGameItem->picture(), ui::ImageList::Get("FileItems").frame(6)));

        Press(s.moreHead, QPoint(5, 5)); // the other head takes over
        QCOMPARE(s.fileHead->tag, 0);
        QCOMPARE(s.moreHead->tag, 1);
        QVERIFY(!s.newGameItem->isVisible());
        QVERIFY(s.optionsItem->isVisible());
        Click(s.optionsItem); // does nothing
        QVERIFY(s.optionsItem->isVisible());
        QVERIFY(!g.p->box->isVisible());

        Enter(s.fileHead); // hovering the other head switches without a click
        QCOMPARE(s.fileHead->tag, 1);
        QCOMPARE(s.moreHead->tag, 0);
        QVERIFY(s.hangFriendItem->isVisible() && !s.highScoreItem->isVisible());

        Press(s.gallows, QPoint(70, 80));
        QCOMPARE(s.fileHead->tag, 0);
        QVERIFY(!s.hangFriendItem->isVisible());

        Press(s.moreHead, QPoint(5, 5));
        Press(s.wordLabel, QPoint(300, 10));
        QCOMPARE(s.moreHead->tag, 0);

        Press(s.fileHead, QPoint(5, 5));
        Press(s.fileHead, QPoint(5, 5)); // a press on an open head closes it
        QCOMPARE(s.fileHead->tag, 0);
        Enter(s.fileHead);
        QVERIFY(SamePicture(s.fileHead->picture(), heads.frame(7)));
        Leave(s.fileHead);
        QVERIFY(SamePicture(s.fileHead->picture(), heads.frame(6)));

        // Below the title strip only the left button closes the menus.
        Press(s.fileHead, QPoint(5, 5));
        Press(s.background, QPoint(400, 250), Qt::RightButton);
        QCOMPARE(s.fileHead->tag, 1);
        Press(s.background, QPoint(400, 250));
        QCOMPARE(s.fileHead->tag, 0);
    }

    // Dragging by the title strip moves the screen and stores the place that
    // the end screen then takes.
    void dragging() {
        Game g;
        QVERIFY(g.start());
        QVERIFY(g.play("cat"));
        PlayScreen& s = g.play();
        const QPoint start = s.pos();
        QTest::mousePress(s.background, Qt::LeftButton, Qt::NoModifier, QPoint(300, 25));
        QMouseEvent move(QEvent::MouseMove, QPointF(340, 45),
                         s.background->mapToGlobal(QPointF(340, 45)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(s.background, &move);
        QTest::mouseRelease(s.background, Qt::LeftButton, Qt::NoModifier, QPoint(340, 45));
        QTRY_COMPARE(s.pos(), start + QPoint(40, 20));
        QCOMPARE(QPoint(g.p->windowPos.Left, g.p->windowPos.Top), s.pos());

        QTest::mousePress(s.background, Qt::LeftButton, Qt::NoModifier, QPoint(300, 26));
        QVERIFY(!s.dragging());
        QTest::mouseRelease(s.background, Qt::LeftButton, Qt::NoModifier, QPoint(300, 26));

        QVERIFY(g.guessAll("cat"));
        QTRY_COMPARE(g.end().pos(), s.pos());
    }
};

QTEST_MAIN(PlayUiTest)
#include "play_ui_test.moc"
