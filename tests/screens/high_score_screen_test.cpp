// SPDX-License-Identifier: MIT
// The high-score screen on a whole program: its three openers, the table it
// builds from the language's file, the erase question, the keys and the
// dragging, and the notice of lines it cannot read.
#include "support/ui_harness.h"

#include "rules/command_table.h"
#include "rules/highscore.h"
#include "screens/about_screen.h"
#include "screens/end_screen.h"
#include "screens/high_score_screen.h"
#include "screens/main_menu.h"
#include "screens/message_box.h"
#include "screens/options_screen.h"
#include "screens/play_screen.h"
#include "screens/screen_menus.h"
#include "toolkit/image_list.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"
#include "toolkit/web_view.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <filesystem>

using namespace zunt;
using namespace zunt::test;

namespace {

// Plain entry lines as a file holds them, scrambled, CR LF after each.
std::string ScoreFile(const std::vector<Bytes>& plain) {
    std::string text;
    for (const Bytes& line : plain)
        text += ScrambleLine(line) + "\r\n";
    return text;
}

const std::vector<Bytes> ThreeGames = {
    "08.33329963684082$^$25^*^03$^$Ann", "10$^$30^*^03$^$Bo",
    "09.5$^$19^*^02$^$\xC2\xE5\xF0\xE0", // Вера
};

bool Shows(const ui::PictureImage* image, int frame) {
    return image->hasPicture() &&
           image->picture().toImage() == ui::ImageList::Get("ScoreButtons").frame(frame).toImage();
}

void Press(QWidget* w) {
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

// A program whose main menu is up.
struct Running {
    explicit Running(const char* language = "1") : h(DefaultOptions(language)) {
        h.create();
        h.start();
        started = WaitActive(p().menu);
    }
    Program& p() { return h.program(); }
    HighScoreScreen& scores() { return *h.program().highScores; }

    // The main menu's High Score image, and the screen up and active.
    bool openFromMenu() {
        Click(p().menu->highScoreImage);
        return WaitActive(&scores());
    }

    QStringList column(QLabel* HighScoreScreen::Row::*cell) {
        QStringList texts;
        for (const HighScoreScreen::Row& row : scores().rowLabels)
            texts << (row.*cell)->text();
        return texts;
    }

    Harness h;
    bool started = false;
};

QStringList Padded(QStringList texts) {
    while (texts.size() < 15)
        texts << QString();
    return texts;
}

} // namespace

class HighScoreScreenTest : public QObject {
    Q_OBJECT

private slots:
    void tableOfTheLanguagesFile() {
        Running r;
        QVERIFY(r.started);
        r.h.write("Class1.zunt", ScoreFile(ThreeGames));
        QVERIFY(r.openFromMenu());
        HighScoreScreen& s = r.scores();

        QCOMPARE(s.pos(), r.p().menu->pos() + QPoint(100, 0));
        QCOMPARE(s.size(), QSize(466, 512));
        QCOMPARE(s.titleLabel->text(), QStringLiteral("High Score"));
        QCOMPARE(s.nameHeader->text(), QStringLiteral("Name"));
        QCOMPARE(s.coefficientHeader->text(), QStringLiteral("Coeff."));
        QVERIFY(s.nameHeader->font().underline() && s.nameHeader->font().bold());
        QCOMPARE(s.resetImage->hint(), QStringLiteral("Deletes all entries in the High Scores"));
        for (int i = 0; i < 15; ++i) {
            QLabel* number = s.rowNumbers[static_cast<std::size_t>(i)];
            QVERIFY(number->isVisible());
            QCOMPARE(number->text(), QStringLiteral("%1.").arg(i + 1));
            QCOMPARE(number->pos(), QPoint(72, 79 + 25 * i));
        }
        // Ordered by the whole plain line, best first; every row exists.
        QVERIFY(s.rowsExist());
        QCOMPARE(s.rowLabels.size(), 15u);
        QCOMPARE(r.column(&HighScoreScreen::Row::name),
                 Padded({"Bo", QString::fromUtf8("Вера"), "Ann"}));
        QCOMPARE(r.column(&HighScoreScreen::Row::points), Padded({"30", "19", "25"}));
        QCOMPARE(r.column(&HighScoreScreen::Row::words), Padded({"03", "02", "03"}));
        QCOMPARE(r.column(&HighScoreScreen::Row::coefficient),
                 Padded({"10", "09.5", "08.33329963684082"}));
        const HighScoreScreen::Row& third = s.rowLabels[2];
        QCOMPARE(third.name->geometry().topLeft(), QPoint(103, 130));
        QCOMPARE(third.points->x(), 225);
        QCOMPARE(third.words->x(), 310);
        QCOMPARE(third.coefficient->x(), 375);
        QCOMPARE(third.coefficient->width(), 45);
        QVERIFY(third.coefficient->isVisible());
        QVERIFY(!r.p().menu->closeImage->isEnabled());

        // Esc closes: the rows go, the menu's close image comes back.
        QTest::keyClick(s.keyCatcher, Qt::Key_Escape);
        QVERIFY(!s.isVisible());
        QVERIFY(!s.rowsExist());
        QVERIFY(r.p().menu->closeImage->isEnabled());

        // A line whose points text is empty shows no coefficient.
        r.h.write("Class1.zunt", ScoreFile({"12.5$^$^*^01$^$Dan"}));
        QVERIFY(WaitActive(r.p().menu));
        QVERIFY(r.openFromMenu());
        QCOMPARE(s.rowLabels[0].name->text(), QStringLiteral("Dan"));
        QCOMPARE(s.rowLabels[0].coefficient->text(), QString());
    }

    // A visible screen only comes to the front: the table is not built again.
    void openingTwiceKeepsTheTable() {
        Running r;
        QVERIFY(r.started);
        r.h.write("Class1.zunt", ScoreFile(ThreeGames));
        QVERIFY(r.openFromMenu());
        HighScoreScreen& s = r.scores();
        const QPoint placed = s.pos();
        QLabel* first = s.rowLabels[0].name;
        r.h.write("Class1.zunt", ScoreFile({"11$^$11^*^01$^$New"}));
        // Another window takes the front: the about screen.
        Click(r.p().menu->aboutImage);
        QVERIFY(WaitActive(r.p().about));
        s.move(placed + QPoint(30, 20));
        Click(r.p().menu->highScoreImage);
        QVERIFY(WaitActive(&s));
        QCOMPARE(s.rowLabels[0].name, first);
        QCOMPARE(s.rowLabels[0].name->text(), QStringLiteral("Bo"));
        QCOMPARE(s.pos(), placed + QPoint(30, 20));
    }

    // Each opener disables its own close image until the table closes, and
    // closing gives all three back.
    void closeImagesOfTheOpeners_data() {
        QTest::addColumn<QString>("opener");
        QTest::newRow("main menu") << "menu";
        QTest::newRow("play screen") << "play";
        QTest::newRow("end screen") << "end";
    }
    void closeImagesOfTheOpeners() {
        QFETCH(QString, opener);
        Running r;
        QVERIFY(r.started);
        Program& p = r.p();
        HighScoreScreen& s = r.scores();
        ui::BorderlessForm* screen = nullptr;
        QWidget* close = nullptr;
        if (opener == "menu") {
            screen = p.menu;
            close = p.menu->closeImage;
            Click(p.menu->highScoreImage);
        } else {
            ScreenMenus* menus = nullptr;
            if (opener == "play") {
                p.entryMode = EntryMode::PlayerName;
                p.pendingWord = "WORD";
                screen = p.play;
                close = p.play->closeImage;
                menus = &p.play->menus();
            } else {
                screen = p.end;
                close = p.end->closeImage;
                menus = &p.end->menus();
            }
            screen->showActive();
            p.menu->hide();
            QVERIFY(WaitActive(screen));
            Press(menus->moreHead);
            QVERIFY(menus->highScoreItem->isVisible());
            Click(menus->highScoreItem);
            QVERIFY(!menus->highScoreItem->isVisible()); // the menu closed first
        }
        QVERIFY(WaitActive(&s));
        QCOMPARE(s.pos(), screen->pos() + QPoint(100, 0));
        QVERIFY(!close->isEnabled());
        for (QWidget* other :
             {static_cast<QWidget*>(p.menu->closeImage), static_cast<QWidget*>(p.play->closeImage),
              static_cast<QWidget*>(p.end->closeImage)})
            QCOMPARE(other->isEnabled(), other != close);
        // Not modal: the opener takes clicks while the table is open.
        QVERIFY(screen->isEnabled());
        Click(s.closeImage);
        QVERIFY(!s.isVisible());
        QVERIFY(close->isEnabled());
    }

    // The table follows the language of the options: Bulgarian headers and no
    // rows when there is no Bulgarian file, whatever was shown before.
    void bulgarianWithoutItsFile() {
        Running r;
        QVERIFY(r.started);
        r.h.write("Class1.zunt", ScoreFile(ThreeGames));
        QVERIFY(r.openFromMenu());
        HighScoreScreen& s = r.scores();
        QVERIFY(s.rowsExist());
        QTest::keyClick(s.keyCatcher, Qt::Key_Escape);
        QVERIFY(WaitActive(r.p().menu));

        r.p().options->setLanguage(Language::Bulgarian);
        QVERIFY(r.openFromMenu());
        QCOMPARE(s.titleLabel->text(), QString::fromUtf8("Класация"));
        QCOMPARE(s.nameHeader->text(), QString::fromUtf8("Име"));
        QCOMPARE(s.pointsHeader->text(), QString::fromUtf8("Точки"));
        QCOMPARE(s.wordsHeader->text(), QString::fromUtf8("Думи"));
        QCOMPARE(s.coefficientHeader->text(), QString::fromUtf8("Коеф."));
        QVERIFY(!s.rowsExist());
        QVERIFY(s.rowNumbers[14]->isVisible());
        QVERIFY(Shows(s.closeImage, 3));
        QVERIFY(Shows(s.resetImage, 6));
        // The reset does nothing without a file.
        Click(s.resetImage);
        QVERIFY(!r.p().box->isVisible());
        QVERIFY(s.isEnabled());
    }

    // Normal, pointer-over and pressed faces of the three buttons; the
    // toggle's face follows its state.
    void buttonFaces_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("toggleState");
        QTest::addColumn<int>("normal");
        QTest::newRow("close") << "1"
                               << "close" << 0 << 0;
        QTest::newRow("close bg") << "2"
                                  << "close" << 0 << 3;
        QTest::newRow("reset") << "1"
                               << "reset" << 0 << 9;
        QTest::newRow("reset bg") << "2"
                                  << "reset" << 0 << 6;
        QTest::newRow("view online") << "1"
                                     << "toggle" << 0 << 15;
        QTest::newRow("view offline") << "1"
                                      << "toggle" << 1 << 12;
        QTest::newRow("view online bg") << "2"
                                        << "toggle" << 0 << 21;
        QTest::newRow("view offline bg") << "2"
                                         << "toggle" << 1 << 18;
    }
    void buttonFaces() {
        QFETCH(QString, language);
        QFETCH(QString, button);
        QFETCH(int, toggleState);
        QFETCH(int, normal);
        Running r(language.toLatin1().constData());
        QVERIFY(r.started);
        QVERIFY(r.openFromMenu());
        HighScoreScreen& s = r.scores();
        ui::PictureImage* b = button == "close"   ? s.closeImage
                              : button == "reset" ? s.resetImage
                                                  : s.toggleImage;
        if (b == s.toggleImage) { // shown once the top list has loaded
            b->tag = toggleState;
            b->show();
        }
        QTest::mouseMove(b, QPoint(20, 10));
        QTRY_VERIFY(Shows(b, normal + 1));
        QTest::mousePress(b, Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
        QVERIFY(Shows(b, normal + 2));
        QTest::mouseRelease(b, Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
        QVERIFY(Shows(b, normal + 2)); // nothing changes on release
        QTest::mouseMove(s.titleLabel, QPoint(5, 5));
        QTRY_VERIFY(Shows(b, normal));
    }

    // Reset asks "F5;2B" at left + 15, top + 150; Yes erases the language's
    // file only and shows the empty table, No gives the table back.
    void eraseOfOneLanguage() {
        Running r;
        QVERIFY(r.started);
        r.h.write("Class1.zunt", ScoreFile(ThreeGames));
        const std::string bulgarian = ScoreFile({"10$^$10^*^01$^$b"});
        r.h.write("Class2.zunt", bulgarian);
        QVERIFY(r.openFromMenu());
        HighScoreScreen& s = r.scores();
        MessageBox& box = *r.p().box;

        Click(s.resetImage);
        QVERIFY(WaitActive(&box));
        QCOMPARE(box.code(), std::string("F5;2B"));
        QCOMPARE(box.text(), BoxTextBytes(BoxText::EraseAllQuestion, Language::English));
        QCOMPARE(box.pos(), s.pos() + QPoint(15, 150));
        QVERIFY(!s.isEnabled());
        QVERIFY(!r.p().menu->isEnabled());
        Click(box.noImage);
        QVERIFY(WaitActive(&s));
        QVERIFY(s.isEnabled() && r.p().menu->isEnabled());
        QVERIFY(r.h.exists("Class1.zunt"));
        QCOMPARE(r.column(&HighScoreScreen::Row::name).first(), QStringLiteral("Bo"));

        Click(s.resetImage);
        QVERIFY(WaitActive(&box));
        Click(box.yesImage);
        QVERIFY(WaitActive(&s));
        QVERIFY(!r.h.exists("Class1.zunt"));
        QCOMPARE(r.h.read("Class2.zunt"), std::optional<std::string>(bulgarian));
        QVERIFY(!s.rowsExist());
        QVERIFY(s.isEnabled() && r.p().menu->isEnabled());
        QVERIFY(!box.isVisible());
        // Nothing is left to erase.
        Click(s.resetImage);
        QVERIFY(!box.isVisible());
    }

    // An existing file without lines: headers only, and the reset does nothing.
    void resetOnAnEmptyTable() {
        Running r;
        QVERIFY(r.started);
        r.h.write("Class1.zunt", "");
        QVERIFY(r.openFromMenu());
        HighScoreScreen& s = r.scores();
        QVERIFY(s.rowsExist());
        QCOMPARE(r.column(&HighScoreScreen::Row::name), Padded({}));
        Click(s.resetImage);
        QVERIFY(!r.p().box->isVisible());
        QVERIFY(s.isEnabled());
        QVERIFY(r.h.exists("Class1.zunt"));
    }

    // When the focus leaves the key catcher for another control, the table is
    // built again: the same rows, the toggle hidden in state 0.
    void focusLeaveRebuildsTheTable() {
        Running r;
        QVERIFY(r.started);
        r.h.write("Class1.zunt", ScoreFile(ThreeGames));
        QVERIFY(r.openFromMenu());
        HighScoreScreen& s = r.scores();
        // The old row labels go (a new label may take the old one's address).
        QPointer<QLabel> before = s.rowLabels[0].name;
        s.toggleImage->tag = 1;
        s.toggleImage->show();
        s.topListView->area()->setFocusPolicy(Qt::StrongFocus);
        s.topListView->area()->setFocus(Qt::MouseFocusReason);
        QVERIFY(s.rowsExist());
        QVERIFY(before.isNull());
        QCOMPARE(r.column(&HighScoreScreen::Row::name),
                 Padded({"Bo", QString::fromUtf8("Вера"), "Ann"}));
        QVERIFY(!s.toggleImage->isVisible());
        QCOMPARE(s.toggleState(), 0);
        QVERIFY(s.isVisible());
    }

    // Dragging by the title moves the screen with the pointer; the shared
    // window position of the large screens stays.
    void dragByTheTitle() {
        Running r;
        QVERIFY(r.started);
        QVERIFY(r.openFromMenu());
        HighScoreScreen& s = r.scores();
        const WindowPos shared = r.p().windowPos;
        const QPoint start = s.pos();
        QLabel* title = s.titleLabel;
        QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
        QMouseEvent move(QEvent::MouseMove, QPointF(90, 40), title->mapToGlobal(QPointF(90, 40)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(title, &move);
        QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, QPoint(90, 40));
        QTRY_COMPARE(s.pos(), start + QPoint(40, 30));
        QCOMPARE(r.p().windowPos.Left, shared.Left);
        QCOMPARE(r.p().windowPos.Top, shared.Top);
    }

    // Damaged lines do not keep the player from the table: the readable lines
    // are shown, the count of the others is told once for each opening, the
    // file stays as it is and a new game still gets in.
    void damagedLines_data() {
        QTest::addColumn<QByteArray>("damage");
        const Bytes good = ScrambleLine("09$^$09^*^01$^$Cy");
        QTest::newRow("a pair that is not hexadecimal")
            << QByteArray::fromStdString(good.substr(0, 6) + "Q7" + good.substr(8) + "\r\n");
        QTest::newRow("an odd length") << QByteArray::fromStdString(good + "A\r\n");
        QTest::newRow("a torn last line") << QByteArray::fromStdString(good.substr(0, 11));
    }
    void damagedLines() {
        QFETCH(QByteArray, damage);
        Running r;
        QVERIFY(r.started);
        const std::string text = ScoreFile(ThreeGames) + ScrambleLine("ZZ") + "Z\r\n" +
                                 ScoreFile({"07$^$07^*^01$^$Dee"}) + damage.toStdString();
        r.h.write("Class1.zunt", text);
        HighScoreScreen& s = r.scores();
        MessageBox& box = *r.p().box;
        Click(r.p().menu->highScoreImage);
        QVERIFY(WaitActive(&box));
        QCOMPARE(box.code(), std::string("F5;1B"));
        QCOMPARE(box.text(), DamagedLinesText(2, Language::English));
        QVERIFY(box.closeImage->isVisible() && !box.yesImage->isVisible());
        QCOMPARE(box.pos(), s.pos() + QPoint(15, 150));
        QCOMPARE(r.column(&HighScoreScreen::Row::name),
                 Padded({"Bo", QString::fromUtf8("Вера"), "Ann", "Dee"}));
        QVERIFY(!s.isEnabled());

        Click(box.closeImage);
        QVERIFY(WaitActive(&s));
        QVERIFY(s.isEnabled() && r.p().menu->isEnabled());
        QVERIFY(!box.isVisible());
        QCOMPARE(s.lineCount(), 6u);
        // The table built again by a focus change tells nothing new.
        s.keyCatcher->clearFocus();
        QVERIFY(s.rowsExist());
        QVERIFY(!box.isVisible());
        QCOMPARE(r.h.read("Class1.zunt"), std::optional<std::string>(text));

        // A game appended now is in the table at the next opening, which
        // tells the damaged lines again.
        QTest::keyClick(s.keyCatcher, Qt::Key_Escape);
        QVERIFY(WaitActive(r.p().menu));
        GameSession game{"Eli", 40, 2};
        QCOMPARE(AppendHighScore(r.h.path(), Language::English, game).Status,
                 AppendStatus::Written);
        Click(r.p().menu->highScoreImage);
        QVERIFY(WaitActive(&box));
        QCOMPARE(r.column(&HighScoreScreen::Row::name).first(), QStringLiteral("Eli"));
        Click(box.closeImage);
        QVERIFY(WaitActive(&s));

        // The player's way out: the reset erases the damaged file too.
        Click(s.resetImage);
        QVERIFY(WaitActive(&box));
        QCOMPARE(box.code(), std::string("F5;2B"));
        Click(box.yesImage);
        QVERIFY(WaitActive(&s));
        QVERIFY(!r.h.exists("Class1.zunt"));
    }

    // A file that cannot be read at all: the standard error display tells
    // it, and the screen shows its headers without rows.
    void unreadableFile() {
        Running r;
        QVERIFY(r.started);
        std::filesystem::create_directory(r.h.path() / "Class1.zunt");
        QString error;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&error] {
            if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                error = shown->text();
                shown->accept();
            }
        });
        watch.start();
        Click(r.p().menu->highScoreImage);
        QTRY_COMPARE(error, QStringLiteral("Cannot read file \"Class1.zunt\""));
        HighScoreScreen& s = r.scores();
        QVERIFY(s.isVisible());
        QVERIFY(!s.rowsExist());
        QVERIFY(!r.p().box->isVisible());
        Click(s.resetImage);
        QVERIFY(!r.p().box->isVisible());
    }
};

QTEST_MAIN(HighScoreScreenTest)
#include "high_score_screen_test.moc"
