// SPDX-License-Identifier: MIT
// What tells the player where they stand, in both languages: the mistakes
// left and the bare hill before the first one, the running score and the
// points of a won word, the whole word after a loss, right and wrong letter
// keys, the entry field's caption and focus, the first key at the start,
// Esc on an open menu, "Playing as" and the high-score table's long names.
#include "support/ui_harness.h"

#include "core/line_scramble.h"
#include "rules/command_table.h"
#include "rules/highscore.h"
#include "rules/word_draw.h"
#include "screens/end_screen.h"
#include "screens/high_score_screen.h"
#include "screens/keyboard.h"
#include "screens/main_menu.h"
#include "screens/message_box.h"
#include "screens/play_screen.h"
#include "screens/screen_menus.h"
#include "toolkit/image_list.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace zunt;
using namespace zunt::test;

namespace {

struct Texts {
    const char* options; // the settings' language
    Language language;
    const char* wordsFile;
    Bytes word;               // the game's every word (Windows-1251)
    QString hits;             // its letters, typed
    QString misses;           // ten letters that are not in it
    const char* mistakesLeft; // "Mistakes left: " in the language
    const char* score;        // "Points: %1 · Words: %2"
    const char* points;       // "+%1 points"
    const char* lostWord;     // "The word was: "
    const char* nameCaption;
    const char* secretCaption;
    const char* playingAs;
};

const Texts English{"1",          Language::English, "Words1.zunt",     "cat",
                    "cat",        "bdefghijkl",      "Mistakes left: ", "Points: %1 · Words: %2",
                    "+%1 points", "The word was: ",  "Your name",       "Secret word",
                    "Playing as "};
const Texts Bulgarian{"2",
                      Language::Bulgarian,
                      "Words2.zunt",
                      "\xEA\xEE\xF2", // кот
                      QString::fromUtf8("кот"),
                      QString::fromUtf8("абвгдежзил"),
                      "Оставащи грешки: ",
                      "Точки: %1 · Думи: %2",
                      "+%1 точки",
                      "Думата беше: ",
                      "Вашето име",
                      "Тайна дума",
                      "Играете като "};

const Texts& For(bool bulgarian) {
    return bulgarian ? Bulgarian : English;
}

void AddLanguages() {
    QTest::addColumn<bool>("bulgarian");
    QTest::newRow("English") << false;
    QTest::newRow("Bulgarian") << true;
}

// Typed characters as the keyboard delivers them.
void Type(QWidget* target, const QString& text) {
    for (QChar c : text) {
        const int key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// A program whose main menu is up, in the language, ready for rounds.
struct Game {
    explicit Game(const Texts& t) : t(t), h(DefaultOptions(t.options)) {}

    bool start() {
        p = &h.create();
        h.start();
        return WaitActive(p->menu);
    }
    // As the main menu hands a word over; the tests drive the clock.
    bool play(const Bytes& word, EntryMode mode = EntryMode::PlayerName) {
        p->entryMode = mode;
        p->pendingWord = word;
        p->round.ElapsedSeconds = 0;
        p->play->showActive();
        p->menu->hide();
        if (!WaitActive(p->play))
            return false;
        p->play->clockTimer->stop();
        return true;
    }
    // A game against the computer on a list of the same word.
    bool newGame() {
        h.writeWords(t.wordsFile, std::vector<Bytes>(6, t.word));
        FirstWordDraw draw = DrawFirstWord(h.path(), t.language, p->now());
        if (draw.Status != FirstWordStatus::Ok)
            return false;
        p->session = GameSession{"Tester", 0.0f, 0.0f};
        p->wordList = draw.WordList;
        p->remainingWords = draw.RemainingWords;
        return play(draw.PendingWord);
    }
    void type(const QString& text) const { Type(p->play->keyCatcher, text); }

    QString mistakesLeft(int n) const {
        return QString::fromUtf8(t.mistakesLeft) + QString::number(n);
    }
    QString score(int points, int words) const {
        return QString::fromUtf8(t.score).arg(points).arg(words);
    }

    const Texts& t;
    Harness h;
    Program* p = nullptr;
};

// The darkest grey in r of an image.
int Darkest(const QImage& image, QRect r) {
    const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    int darkest = 255;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            darkest = std::min(darkest, g.pixelColor(x, y).value());
    return darkest;
}

// Pixels darker than parchment (ink) in r of an image.
int InkPixels(const QImage& image, QRect r) {
    const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += g.pixelColor(x, y).value() < 150;
    return n;
}

} // namespace

class StandingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::LoadBundledFonts(); }

    // The count goes down with each miss, from 10; hits leave it. Before the
    // first miss the gallows' place shows the bare hill, which the first
    // frame replaces.
    void mistakesLeft_data() { AddLanguages(); }
    void mistakesLeft() {
        QFETCH(bool, bulgarian);
        Game g(For(bulgarian));
        QVERIFY(g.start());
        QVERIFY(g.play(g.t.word + g.t.word)); // a word the first hit does not complete
        PlayScreen& s = *g.p->play;
        QVERIFY(s.mistakesLabel->isVisible());
        QCOMPARE(s.mistakesLabel->text(), g.mistakesLeft(10));
        QVERIFY(!s.gallows->hasPicture());
        const QRect place = s.gallows->geometry();
        const QImage bare = s.grab().toImage();
        QVERIFY2(InkPixels(bare, place) > 100, "the gallows' place is empty");

        g.type(g.t.hits.left(1));
        QCOMPARE(s.mistakesLabel->text(), g.mistakesLeft(10));
        g.type(g.t.misses.left(1));
        QCOMPARE(s.mistakesLabel->text(), g.mistakesLeft(9));
        QVERIFY(s.grab().toImage().copy(place) != bare.copy(place));
        g.type(g.t.misses.mid(1, 8));
        QCOMPARE(g.p->round.Mistakes, 9);
        QCOMPARE(s.mistakesLabel->text(), g.mistakesLeft(1));
    }

    // A round of two players has no clock, and its frame is not drawn either.
    void noClockFrameForTwoPlayers() {
        Game g(English);
        QVERIFY(g.start());
        const QRect frameTop(300, 58, 60, 6); // the frame's upper edge
        QVERIFY(g.play("gallows"));
        const int single = Darkest(g.p->play->grab().toImage(), frameTop);
        g.p->play->hide();
        QVERIFY(g.play("gallows", EntryMode::SecretWord));
        QVERIFY(!g.p->play->clockLabel->isVisible());
        const int twoPlayers = Darkest(g.p->play->grab().toImage(), frameTop);
        // The faint ink of the frame against the bare parchment.
        QVERIFY2(single + 15 < twoPlayers,
                 qPrintable(QStringLiteral("%1 / %2").arg(single).arg(twoPlayers)));
        QVERIFY(!g.p->play->scoreLabel->isVisible());
    }

    // Two won words and a lost one: the play screen shows the game's points
    // and words so far, the end screen the points of each won word and the
    // whole lost word, and the high-score line holds the same figures.
    void scoreAcrossAGame_data() { AddLanguages(); }
    void scoreAcrossAGame() {
        QFETCH(bool, bulgarian);
        Game g(For(bulgarian));
        QVERIFY(g.start());
        QVERIFY(g.newGame());
        PlayScreen& s = *g.p->play;
        EndScreen& e = *g.p->end;
        QVERIFY(s.scoreLabel->isVisible());
        QCOMPARE(s.scoreLabel->text(), g.score(0, 0));

        g.type(g.t.misses.left(1) + g.t.hits); // one mistake in the first 30 seconds: 19 points
        QVERIFY(WaitActive(&e));
        QVERIFY(e.pointsLabel->isVisible());
        QCOMPARE(e.pointsLabel->text(), QString::fromUtf8(g.t.points).arg(19));
        QVERIFY(!e.lostWordLabel->isVisible());
        QTest::keyClick(e.keyCatcher, Qt::Key_Return);
        QVERIFY(WaitActive(&s));
        s.clockTimer->stop();
        QCOMPARE(s.scoreLabel->text(), g.score(19, 1));

        g.type(g.t.hits); // no mistake: 20 points
        QVERIFY(WaitActive(&e));
        QCOMPARE(e.pointsLabel->text(), QString::fromUtf8(g.t.points).arg(20));
        QTest::keyClick(e.keyCatcher, Qt::Key_Return);
        QVERIFY(WaitActive(&s));
        s.clockTimer->stop();
        QCOMPARE(s.scoreLabel->text(), g.score(39, 2));

        g.type(g.t.misses);
        QVERIFY(WaitActive(&e));
        QVERIFY(!e.pointsLabel->isVisible());
        QVERIFY(e.lostWordLabel->isVisible());
        QCOMPARE(e.lostWordLabel->text(),
                 QString::fromUtf8(g.t.lostWord) + ui::FromCp1251(g.t.word).toUpper());

        // Leaving the game writes the line the score showed.
        Click(e.closeImage);
        QVERIFY(WaitActive(g.p->box));
        Click(g.p->box->yesImage);
        QTRY_VERIFY(g.h.endCode.has_value());
        const HighScoreTable table = LoadHighScores(g.h.path(), g.t.language);
        QCOMPARE(table.Entries.size(), std::size_t(1));
        QCOMPARE(std::stoi(table.Entries[0].PointsText), 39);
        QCOMPARE(std::stoi(table.Entries[0].WordsText), 2);
    }

    // A tried letter's key shows whether it was in the word: the same key
    // tried in a word that has it and in one that has not looks different,
    // and neither looks like the key not tried.
    void rightAndWrongKeysDiffer_data() { AddLanguages(); }
    void rightAndWrongKeysDiffer() {
        QFETCH(bool, bulgarian);
        Game g(For(bulgarian));
        QVERIFY(g.start());
        const QString letter = g.t.hits.mid(1, 1);
        const auto shot = [&g, &letter](const Bytes& word) {
            g.p->play->hide();
            if (!g.play(word))
                return QImage();
            g.type(letter);
            LetterKey* key = g.p->play->keyboards().button(ui::ToCp1251(letter.toUpper())[0]);
            return key ? key->grab().toImage() : QImage();
        };
        const QImage right = shot(g.t.word + g.t.word);
        const QImage wrong = shot(ui::ToCp1251(g.t.misses.left(3)));
        QVERIFY(!right.isNull() && !wrong.isNull());
        QVERIFY(right != wrong);
        LetterKey* key = g.p->play->keyboards().button(ui::ToCp1251(letter.toUpper())[0]);
        QCOMPARE(key->tried(), std::optional<bool>(false));
        g.p->play->hide();
        QVERIFY(g.play(g.t.word + g.t.word));
        const QImage untried = key->grab().toImage();
        QVERIFY(untried != right && untried != wrong);
    }

    // The name field after New Game offline, and the friend's word: each
    // with its caption above it and its accessible name, the focus in the
    // field; the friend's word is a password field.
    void entryFieldSaysWhatItWants_data() { AddLanguages(); }
    void entryFieldSaysWhatItWants() {
        QFETCH(bool, bulgarian);
        Game g(For(bulgarian));
        QVERIFY(g.start());
        MainMenu& m = *g.p->menu;
        g.p->accountCheckDone = true;
        g.p->session.PlayerName = OfflineUserName;
        QVERIFY(!m.entryCaption->isVisible());

        Click(m.newGameImage);
        QVERIFY(m.entryField->isVisible() && m.entryCaption->isVisible());
        QCOMPARE(m.entryCaption->text(), QString::fromUtf8(g.t.nameCaption));
        QCOMPARE(m.entryField->accessibleName(), QString::fromUtf8(g.t.nameCaption));
        QTRY_VERIFY(m.entryField->hasFocus());
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(m.entryField);
        QVERIFY(field);
        QCOMPARE(field->role(), QAccessible::EditableText);
        QVERIFY(!field->state().passwordEdit);
        // The first letters typed are the name's.
        QTest::keyClicks(QApplication::focusWidget(), "Jo");
        QCOMPARE(m.entryField->text(), QStringLiteral("Jo"));

        Click(m.hangFriendImage);
        QCOMPARE(m.entryCaption->text(), QString::fromUtf8(g.t.secretCaption));
        QCOMPARE(m.entryField->accessibleName(), QString::fromUtf8(g.t.secretCaption));
        QVERIFY(field->state().passwordEdit);
        QCOMPARE(field->text(QAccessible::Value), QString());
        TypeText(m.entryField, g.t.hits);
        QVERIFY(!field->text(QAccessible::Value).contains(g.t.hits));
        QCOMPARE(m.entryField->displayText(), QStringLiteral("***"));

        // A game starts: field and caption go.
        QTest::keyClick(m.entryField, Qt::Key_Return);
        QTRY_VERIFY(g.p->play->isVisible());
        QVERIFY(!m.entryField->isVisible() && !m.entryCaption->isVisible());
    }

    // At the first start the keyboard's place is marked on New Game, and the
    // first Space presses it.
    void firstSpaceActs() {
        Game g(English);
        QVERIFY(g.start());
        g.p->accountCheckDone = true;
        g.p->session.PlayerName = OfflineUserName;
        MainMenu& m = *g.p->menu;
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(m.newGameImage));
        QVERIFY(m.newGameImage->showsFocusMark());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(m.entryField->isVisible());
        QTRY_VERIFY(m.entryField->hasFocus());
    }

    // Esc with the File or More menu open closes it; only the next Esc asks
    // to leave. On the play and the end screen alike.
    void escapeClosesAnOpenMenuFirst_data() {
        QTest::addColumn<bool>("endScreen");
        QTest::addColumn<bool>("more");
        QTest::newRow("play, File") << false << false;
        QTest::newRow("play, More") << false << true;
        QTest::newRow("end, File") << true << false;
        QTest::newRow("end, More") << true << true;
    }
    void escapeClosesAnOpenMenuFirst() {
        QFETCH(bool, endScreen);
        QFETCH(bool, more);
        Game g(English);
        QVERIFY(g.start());
        QVERIFY(g.play("gallows"));
        ui::BorderlessForm* screen = g.p->play;
        ScreenMenus* menus = &g.p->play->menus();
        QWidget* catcher = g.p->play->keyCatcher;
        if (endScreen) {
            g.type("galows");
            QVERIFY(WaitActive(g.p->end));
            screen = g.p->end;
            menus = &g.p->end->menus();
            catcher = g.p->end->keyCatcher;
        }
        Click(more ? menus->moreHead : menus->fileHead);
        QVERIFY(more ? menus->moreOpen() : menus->fileOpen());
        QTest::keyClick(catcher, Qt::Key_Escape);
        QVERIFY(!menus->fileOpen() && !menus->moreOpen());
        XRoundTrip();
        QVERIFY(!g.p->box->isVisible());
        QVERIFY(screen->isEnabled());
        QTest::keyClick(catcher, Qt::Key_Escape);
        QVERIFY(WaitActive(g.p->box));
        QCOMPARE(QString::fromStdString(g.p->box->code()),
                 QString::fromLatin1(endScreen ? "terminate4" : "terminate2"));
    }

    // "Playing as NAME" while an account is in use, in the menu's language;
    // nothing offline. A sign out takes it away and the next New Game asks
    // for a name.
    void playingAs_data() { AddLanguages(); }
    void playingAs() {
        QFETCH(bool, bulgarian);
        Game g(For(bulgarian));
        QVERIFY(g.start());
        MainMenu& m = *g.p->menu;
        QVERIFY(!m.playingAsLabel->isVisible());
        g.p->accountCheckDone = true;
        g.p->session.PlayerName = "Ann Lee";
        g.p->accountName = "Ann Lee";
        m.ShowAccount();
        QVERIFY(m.playingAsLabel->isVisible());
        QCOMPARE(m.playingAsLabel->text(), QString::fromUtf8(g.t.playingAs) + "Ann Lee");

        g.p->EndAccount();
        QVERIFY(!m.playingAsLabel->isVisible());
        QVERIFY(!g.p->hasOnlineAccount());
        Click(m.newGameImage);
        QVERIFY(m.entryField->isVisible());
        QVERIFY(!g.p->play->isVisible());
    }

    // Names up to 18 letters stand whole in the table; a longer one ends in
    // "…" and keeps the whole name in its tooltip and accessible name.
    void longNamesInTheTable() {
        Harness h;
        const Bytes eighteen = "Maximilian Alexand"; // 18
        const Bytes wide = "WWWWWWWWWMMMMMMMMM";     // 18, of the widest letters
        const Bytes cyrillic = "\xD8\xE8\xF8\xEC\xE0\xED\xEE\xE2 \xD9\xE5\xF0\xE5\xE2 "
                               "\xC6\xE0\xED";         // Шишманов Щерев Жан
        const Bytes longer = "Maximilian Alexander W"; // 22
        std::string lines;
        for (const Bytes& name : {eighteen, wide, cyrillic, longer})
            lines += ScrambleLine(PlainEntryLine(GameSession{name, 20.0f, 1.0f})) + "\r\n";
        h.write("Class1.zunt", lines);
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.menu));
        Click(p.menu->highScoreImage);
        QVERIFY(WaitActive(p.highScores));
        HighScoreScreen& s = *p.highScores;
        int names = 0;
        for (const HighScoreScreen::Row& row : s.rowLabels) {
            const QString name = row.name->text();
            if (name.isEmpty())
                continue;
            const QImage shot = row.name->grab().toImage();
            // Nothing is drawn in the last columns of the cell: the name ends before.
            QCOMPARE(InkPixels(shot, QRect(shot.width() - 2, 0, 2, shot.height())), 0);
            QCOMPARE(row.name->accessibleName(), name);
            ++names;
            if (name.size() <= 18) {
                // The cell draws the name whole when it fits in its font.
                QVERIFY2(QFontMetricsF(row.name->font()).horizontalAdvance(name) <=
                             row.name->width(),
                         qPrintable(name));
                QVERIFY2(row.name->toolTip().isEmpty(), qPrintable(name));
            } else {
                QCOMPARE(row.name->toolTip(), name);
            }
        }
        QCOMPARE(names, 4);
    }
};

QTEST_MAIN(StandingTest)
#include "standing_test.moc"
