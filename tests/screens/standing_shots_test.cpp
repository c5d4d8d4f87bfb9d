// SPDX-License-Identifier: MIT
// The play, end, main-menu and high-score screens with what tells the player
// where they stand, in both languages, photographed at the device pixel ratio
// the test runs at (QT_SCALE_FACTOR=2 for 2x): every new caption fits its
// place whole, and the pictures are saved for looking at them
// (standing-shots/ in the working folder, or the folder ZUNT_SHOTS names).
#include "support/ui_harness.h"

#include "core/line_scramble.h"
#include "rules/highscore.h"
#include "rules/word_draw.h"
#include "screens/end_screen.h"
#include "screens/high_score_screen.h"
#include "screens/main_menu.h"
#include "screens/play_screen.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace zunt;
using namespace zunt::test;

namespace {

QString Folder() {
    const QString named = qEnvironmentVariable("ZUNT_SHOTS");
    const QString folder = named.isEmpty() ? QDir::current().filePath("standing-shots") : named;
    QDir().mkpath(folder);
    return folder;
}

void Type(QWidget* target, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

// Saves the screen at the test's ratio; its size is the logical one times it.
void Shoot(QWidget* screen, const QString& name) {
    QTest::qWait(50);
    const QImage shot = screen->grab().toImage();
    const qreal ratio = qApp->devicePixelRatio();
    QCOMPARE(shot.size(), screen->size() * ratio);
    const QString tag = ratio > 1 ? QStringLiteral("@2x") : QString();
    QVERIFY(shot.save(Folder() + "/" + name + tag + ".png"));
}

// A caption that shows stands whole in its place.
void Fits(const QLabel* label) {
    QVERIFY2(label->isVisible(), qPrintable(label->objectName()));
    const int needed = label->fontMetrics().horizontalAdvance(label->text());
    QVERIFY2(needed <= label->width(), qPrintable(QStringLiteral("%1: \"%2\" needs %3 of %4 pixels")
                                                      .arg(label->objectName(), label->text())
                                                      .arg(needed)
                                                      .arg(label->width())));
}

} // namespace

class StandingShotsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::LoadBundledFonts(); }

    void screens_data() {
        QTest::addColumn<bool>("bulgarian");
        QTest::newRow("en") << false;
        QTest::newRow("bg") << true;
    }

    void screens() {
        QFETCH(bool, bulgarian);
        const QString tag = bulgarian ? QStringLiteral("bg") : QStringLiteral("en");
        const Language language = bulgarian ? Language::Bulgarian : Language::English;
        Harness h(DefaultOptions(bulgarian ? "2" : "1"));
        // The longest word of the list and the longest name the site gives.
        const Bytes word = bulgarian
                               ? Bytes("\xE7\xE5\xEC\xE5\xE4\xE5\xEB\xF1\xEA\xE8") // земеделски
                               : Bytes("watermelon");
        const QString hits = bulgarian ? QString::fromUtf8("зедл") : QStringLiteral("wtrl");
        const QString misses =
            bulgarian ? QString::fromUtf8("бвгжйопуфх") : QStringLiteral("bcdfghijkp");
        h.writeWords(bulgarian ? "Words2.zunt" : "Words1.zunt", std::vector<Bytes>(6, word));
        std::string lines;
        for (const Bytes& name : {Bytes("Maximilian Alexand"), Bytes("Maximilian Alexander W"),
                                  Bytes("\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2")})
            lines += ScrambleLine(PlainEntryLine(GameSession{name, 120.0f, 7.0f})) + "\r\n";
        h.write(bulgarian ? "Class2.zunt" : "Class1.zunt", lines);
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.menu));

        // The main menu of a signed-in player, and the name asked for offline.
        p.accountCheckDone = true;
        p.session.PlayerName = "Maximilian Alexand";
        p.accountName = p.session.PlayerName;
        p.menu->ShowAccount();
        Fits(p.menu->playingAsLabel);
        Shoot(p.menu, "menu-account-" + tag);
        p.EndAccount();
        p.ForgetEndedAccount();
        Click(p.menu->newGameImage);
        Fits(p.menu->entryCaption);
        Shoot(p.menu, "menu-name-" + tag);
        Click(p.menu->hangFriendImage);
        Fits(p.menu->entryCaption);

        // A game against the computer: a word won, then the next one played
        // with hits and misses.
        p.session = GameSession{"Tester", 0.0f, 0.0f};
        FirstWordDraw draw = DrawFirstWord(h.path(), language, p.now());
        QCOMPARE(draw.Status, FirstWordStatus::Ok);
        p.wordList = draw.WordList;
        p.remainingWords = draw.RemainingWords;
        p.entryMode = EntryMode::PlayerName;
        p.pendingWord = draw.PendingWord;
        p.play->ShowFirstWord();
        p.menu->hide();
        QVERIFY(WaitActive(p.play));
        p.play->clockTimer->stop();
        Shoot(p.play, "play-start-" + tag);
        Type(p.play->keyCatcher, misses.left(2) + ui::FromCp1251(word));
        QVERIFY(WaitActive(p.end));
        Fits(p.end->pointsLabel);
        Shoot(p.end, "end-won-" + tag);
        QTest::keyClick(p.end->keyCatcher, Qt::Key_Return);
        QVERIFY(WaitActive(p.play));
        p.play->clockTimer->stop();
        Type(p.play->keyCatcher, hits + misses.left(3));
        Fits(p.play->mistakesLabel);
        Fits(p.play->scoreLabel);
        Shoot(p.play, "play-" + tag);
        Type(p.play->keyCatcher, misses.mid(3));
        QVERIFY(WaitActive(p.end));
        Fits(p.end->lostWordLabel);
        Shoot(p.end, "end-lost-" + tag);

        // A round of two players: no clock, no frame, no score.
        p.end->hide();
        p.entryMode = EntryMode::SecretWord;
        p.pendingWord = word;
        p.play->showActive();
        QVERIFY(WaitActive(p.play));
        Type(p.play->keyCatcher, hits.left(2) + misses.left(1));
        Fits(p.play->mistakesLabel);
        Shoot(p.play, "play-friend-" + tag);

        // The high-score table with names of 18 letters and more.
        p.play->onHighScoreClicked();
        QVERIFY(WaitActive(p.highScores));
        Shoot(p.highScores, "score-" + tag);
    }
};

QTEST_MAIN(StandingShotsTest)
#include "standing_shots_test.moc"
