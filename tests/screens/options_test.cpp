// SPDX-License-Identifier: MIT
// The options screen on a whole program: opening, captions by language, the
// three-way rule choice, the password character's checks and the saved file.
#include "support/ui_harness.h"

#include "screens/high_score_screen.h"
#include "screens/main_menu.h"
#include "screens/message_box.h"
#include "screens/options_screen.h"
#include "toolkit/image_list.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace zunt;
using namespace zunt::test;

namespace {

// Compares pixels, not frame numbers, so two frames that look alike would both match. An image
// without a picture gives false before its picture is read.
bool Shows(const ui::PictureImage* image, int frame) {
    return image->hasPicture() && image->picture().toImage() ==
                                      ui::ImageList::Get("OptionsButtons").frame(frame).toImage();
}

// A program whose main menu has applied the settings, with the options
// screen opened from it.
struct Opened {
    // A failed QVERIFY in a constructor would only leave the constructor and let the test run on.
    // The result therefore goes into ok, which every test checks right after building its Opened.
    explicit Opened(const std::string& options = DefaultOptions()) : h(options) {
        h.create();
        h.start();
        MainMenu* menu = h.program().menu;
        // The menu has to be active before the options screen opens, as its activation is what
        // loads the saved settings into that screen.
        ok = WaitActive(menu);
        if (!ok)
            return;
        form().Open(menu);
        ok = WaitActive(&form());
    }
    OptionsScreen& form() { return *h.program().options; }
    Program& p() { return h.program(); }

    Harness h;
    bool ok = false;
};

// Builds the file as it stands while the program runs: three blocks of caption, value and blank
// line, then the marker line, which makes ten lines. The password character is passed as its
// Windows-1251 byte, not as UTF-8.
std::string Saved(char language, char rule, const std::string& passwordChar) {
    return std::string("Language :\r\n") + language + "\r\n\r\nLetters :\r\n" + rule +
           "\r\n\r\nPassword Char :\r\n" + passwordChar + "\r\n\r\n" + MarkerRunning;
}

} // namespace

// Qt Test runs the private slots in order and calls a slot once per row of the _data slot with the
// same name. Each run builds its own Opened, so no test depends on what another one left behind.
class OptionsTest : public QObject {
    Q_OBJECT

private slots:
    void opensBesideTheMenuAndOnlyComesToTheFrontWhenOpen() {
        Opened o;
        QVERIFY(o.ok);
        QCOMPARE(o.form().pos(), o.p().menu->pos() + QPoint(100, 100));
        o.form().move(40, 30);
        // The menu has to come to the front first. If the options screen were still active, the
        // wait after the second Open would pass without Open having done anything.
        PlayerActivates(o.p().menu);
        ZUNT_VERIFY_ACTIVE(o.p().menu);
        o.form().Open(o.p().menu);
        QVERIFY(WaitActive(&o.form()));
        // A second Open must keep the place the player chose; setting the position again would put
        // the screen at the menu's place plus (100, 100).
        QCOMPARE(o.form().pos(), QPoint(40, 30));
    }

    // Captions and Cancel follow the language at activation, not at the
    // click on a radio button; Cancel's hover follows the click at once.
    void captionsFollowTheLanguageAtActivation() {
        Opened o(DefaultOptions("2"));
        QVERIFY(o.ok);
        QCOMPARE(o.form().titleLabel->text(), QString::fromUtf8("Настройки"));
        QCOMPARE(o.form().passwordCharLabel->text(),
                 QString::fromUtf8("Изберете си таен символ :"));
        QVERIFY(Shows(o.form().saveImage, 3));
        // Frame 6 is the Bulgarian Cancel at rest. The English one uses frames 0, 1 and 2 for
        // rest, hover and pressed, as the steps below show.
        QVERIFY(Shows(o.form().cancelImage, 6));

        Click(o.form().englishButton);
        QCOMPARE(o.form().ruleLabel->text(),
                 QString::fromUtf8("Какво да правя с повтаряща се първа/последна буква?"));
        // The signals are emitted directly, so the real pointer plays no part and the handlers run
        // in exactly this order: enter, press, leave.
        emit o.form().cancelImage->mouseEnter();
        QVERIFY(Shows(o.form().cancelImage, 1));
        emit o.form().cancelImage->mouseDown(Qt::LeftButton, {}, {});
        QVERIFY(Shows(o.form().cancelImage, 2));
        emit o.form().cancelImage->mouseLeave();
        QVERIFY(Shows(o.form().cancelImage, 0));

        // Another screen than the main menu, whose activation would load the
        // saved language again.
        o.p().highScores->showActive();
        // The options screen must really lose the focus here. Otherwise bringing it to the front
        // would cause no new activation, and the captions would stay Bulgarian.
        QVERIFY(WaitActive(o.p().highScores));
        PlayerActivates(&o.form());
        ZUNT_VERIFY_ACTIVE(&o.form());
        QCOMPARE(o.form().titleLabel->text(), QStringLiteral("Options"));
        QCOMPARE(o.form().hideRepeatsNoMistakeLabel->text(),
                 QStringLiteral("Don't show them, but don't count as mistake"));
    }

    // Exactly one rule box stays checked, by mouse (any button) and by keyboard.
    void threeWayChoice() {
        Opened o(DefaultOptions("1", "2"));
        QVERIFY(o.ok);
        QCheckBox* boxes[] = {o.form().showRepeatsBox, o.form().hideRepeatsNoMistakeBox,
                              o.form().hideRepeatsBox};
        // Gives the state of all three boxes as one string, so two checked boxes or none at all
        // fail the comparison just as the wrong one does.
        auto checked = [&] {
            QString s;
            for (QCheckBox* b : boxes)
                s += b->isChecked() ? '1' : '0';
            return s;
        };
        QCOMPARE(checked(), QStringLiteral("010"));
        // A QCheckBox left to itself would toggle off here and give "000".
        Click(boxes[1]); // the checked one stays checked
        QCOMPARE(checked(), QStringLiteral("010"));
        Click(boxes[2]);
        QCOMPARE(checked(), QStringLiteral("001"));
        // A plain QCheckBox ignores the right button, so this passes only if the screen handles
        // the press itself.
        Click(boxes[0], Qt::RightButton);
        QCOMPARE(checked(), QStringLiteral("100"));
        boxes[0]->setFocus();
        // Space toggles a focused check box, so on the checked one it must be undone or blocked to
        // keep "100".
        QTest::keyClick(boxes[0], Qt::Key_Space);
        QCOMPARE(checked(), QStringLiteral("100"));
        boxes[1]->setFocus();
        QTest::keyClick(boxes[1], Qt::Key_Space);
        QCOMPARE(checked(), QStringLiteral("010"));
        QCOMPARE(o.form().edgeLetterRule(), EdgeLetterRule::HideRepeatsNoMistake);
    }

    // Save writes the ten lines byte for byte, hands them to the orderly exit
    // and closes the screen.
    void saveWritesTheFile_data() {
        QTest::addColumn<bool>("bulgarian");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("passwordChar");
        QTest::addColumn<QByteArray>("byte");
        QTest::newRow("English, first rule, *") << false << 1 << "*" << QByteArray("*");
        // This letter takes two bytes in UTF-8 but the single byte B8 in Windows-1251, so saving
        // in the wrong encoding shows up here.
        QTest::newRow("Bulgarian, third rule, ё")
            << true << 3 << QString::fromUtf8("ё") << QByteArray("\xB8");
        // A space is a valid choice, and this row fails if the value is trimmed on its way to the
        // file.
        QTest::newRow("space") << false << 2 << " " << QByteArray(" ");
        QTest::newRow("#") << true << 1 << "#" << QByteArray("#");
    }
    void saveWritesTheFile() {
        QFETCH(bool, bulgarian);
        QFETCH(int, rule);
        QFETCH(QString, passwordChar);
        QFETCH(QByteArray, byte);
        Opened o;
        QVERIFY(o.ok);
        Click(bulgarian ? o.form().bulgarianButton : o.form().englishButton);
        QCheckBox* boxes[] = {o.form().showRepeatsBox, o.form().hideRepeatsNoMistakeBox,
                              o.form().hideRepeatsBox};
        // Rules count from 1 in the file and boxes from 0 in the array: rule 3 is boxes[2].
        Click(boxes[rule - 1]);
        o.form().passwordCharField->setText(passwordChar);
        // Makes sure the field took the text, so a later difference in the file cannot come from
        // the field.
        QCOMPARE(o.form().passwordCharField->text(), passwordChar);
        Click(o.form().saveImage);
        QTRY_VERIFY(!o.form().isVisible());
        const std::string expected =
            Saved(bulgarian ? '2' : '1', char('0' + rule), byte.toStdString());
        QCOMPARE(o.h.read("Options.ini"), std::optional<std::string>(expected));
        QCOMPARE(o.p().settingsLines.size(), std::size_t(10));
        // Index 7 is the eighth line: two blocks of three lines come first, then the password
        // caption at index 6.
        QCOMPARE(o.p().settingsLines[7], byte.toStdString());

        // The orderly exit keeps the saved values and marks the file idle.
        o.p().OrderlyExit();
        // The temporary string behind c_str() lives until the end of the full expression, so the
        // pointer is still valid while DefaultOptions runs.
        QCOMPARE(o.h.read("Options.ini"),
                 std::optional<std::string>(DefaultOptions(
                     bulgarian ? "2" : "1", std::to_string(rule).c_str(), byte.constData())));
    }

    // A letter, a digit or an empty field raises "F3" in the language on
    // screen (saved or not); nothing is written and the screen stays open.
    void refusedPasswordCharacters_data() {
        QTest::addColumn<QString>("passwordChar");
        QTest::addColumn<bool>("bulgarianOnScreen");
        QTest::addColumn<QString>("notice");
        const QString letters =
            QStringLiteral("Letters and numbers aren't allowed as password chars");
        const QString lettersBg = QString::fromUtf8("Букви и цифри не са позволени за таен символ");
        QTest::newRow("Z") << "Z" << false << letters;
        QTest::newRow("z") << "z" << false << letters;
        QTest::newRow("5") << "5" << false << letters;
        QTest::newRow("Ж") << QString::fromUtf8("Ж") << true << lettersBg;
        QTest::newRow("я") << QString::fromUtf8("я") << true << lettersBg;
        QTest::newRow("empty") << "" << false << "Please enter a password char!";
        QTest::newRow("empty, Bulgarian chosen")
            << "" << true << QString::fromUtf8("Моля въведете таен символ!");
    }
    void refusedPasswordCharacters() {
        QFETCH(QString, passwordChar);
        QFETCH(bool, bulgarianOnScreen);
        QFETCH(QString, notice);
        Opened o;
        QVERIFY(o.ok);
        // Read after the program has started, so the comparison further down covers only what the
        // refused save might write.
        const auto before = o.h.read("Options.ini");
        if (bulgarianOnScreen)
            Click(o.form().bulgarianButton);
        o.form().passwordCharField->setText(passwordChar);
        o.form().passwordCharField->setFocus();
        // Return in the field has to start the same checks as a click on Save.
        QTest::keyClick(o.form().passwordCharField, Qt::Key_Return);
        MessageBox& box = *o.p().box;
        QVERIFY(WaitActive(&box));
        QCOMPARE(box.textLabel->text(), notice);
        QCOMPARE(box.code(), std::string("F3"));
        // With the options screen at (200, 200), the box belongs at (215, 175).
        QCOMPARE(box.pos(), o.form().pos() + QPoint(15, -25));
        // While the box is up, both the options screen and the menu behind it are disabled;
        // closing the box has to enable both again.
        QVERIFY(!o.form().isEnabled());
        QVERIFY(!o.p().menu->isEnabled());
        // The box's pictures are in the language on screen.
        QCOMPARE(box.closeImage->picture().toImage(),
                 ui::ImageList::Get("BoxButtons").frame(bulgarianOnScreen ? 9 : 6).toImage());
        QCOMPARE(o.h.read("Options.ini"), before);

        QTest::keyClick(box.keyCatcher, Qt::Key_Return);
        QTRY_VERIFY(!box.isVisible());
        QVERIFY(o.form().isVisible());
        QVERIFY(o.form().isEnabled());
        QVERIFY(o.p().menu->isEnabled());
        // The refused text stays in the field for the player to correct.
        QCOMPARE(o.form().passwordCharField->text(), passwordChar);
    }

    // Cancel, Esc in the field and Esc on the screen close without writing.
    void cancelWritesNothing() {
        // Way 0 clicks Cancel, 1 presses Esc in the field and 2 presses Esc on the screen. Each
        // pass starts a new program, so no edits carry over.
        for (int way = 0; way < 3; ++way) {
            Opened o;
            QVERIFY(o.ok);
            const auto before = o.h.read("Options.ini");
            // The rule and the character both move away from their saved values, so the check at
            // the end can tell a reload from edits that merely stayed.
            Click(o.form().hideRepeatsBox);
            o.form().passwordCharField->setText("#");
            if (way == 0) {
                Click(o.form().cancelImage);
            } else if (way == 1) {
                o.form().passwordCharField->setFocus();
                QTest::keyClick(o.form().passwordCharField, Qt::Key_Escape);
            } else {
                o.form().setFocus();
                QTest::keyClick(&o.form(), Qt::Key_Escape);
            }
            QTRY_VERIFY(!o.form().isVisible());
            QCOMPARE(o.h.read("Options.ini"), before);
            // The main menu's next activation brings the saved values back.
            ZUNT_VERIFY_ACTIVE(o.p().menu);
            QTRY_VERIFY(o.form().showRepeatsBox->isChecked());
            QCOMPARE(o.form().passwordCharField->text(), QStringLiteral("*"));
        }
    }

    // A file that cannot be written is reported, and nothing else changes.
    void failedWriteIsReported() {
        Opened o;
        QVERIFY(o.ok);
        const auto lines = o.p().settingsLines;
        // A directory in the file's place makes the write fail whatever rights the user has. The
        // file has to go first, as create_directory does not replace it.
        std::filesystem::remove(o.h.path() / "Options.ini");
        std::filesystem::create_directory(o.h.path() / "Options.ini");
        o.form().passwordCharField->setText("#");
        // Called directly instead of through a click, because Qt does not support exceptions
        // passing through its event handling.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, o.form().onSaveClicked());
        QVERIFY(o.form().isVisible());
        QVERIFY(o.p().settingsLines == lines);
    }

    // The field takes no character that the settings file could not hold.
    void passwordFieldTakesOnlyWindows1251() {
        Opened o;
        QVERIFY(o.ok);
        o.form().passwordCharField->clear();
        o.form().passwordCharField->setFocus();
        // Typed rather than set, because a QLineEdit applies a validator to typed input but not to
        // setText.
        TypeText(o.form().passwordCharField, QString::fromUtf8("中"));
        QCOMPARE(o.form().passwordCharField->text(), QString());
        TypeText(o.form().passwordCharField, QString::fromUtf8("ё"));
        QCOMPARE(o.form().passwordCharField->text(), QString::fromUtf8("ё"));
    }

    void titleDragsTheWindow() {
        Opened o;
        QVERIFY(o.ok);
        const QPoint start = o.form().pos();
        emit o.form().titleLabel->mouseDown(Qt::LeftButton, {5, 5}, {500, 500});
        // The pointer travels from (500, 500) to (530, 520), which is the (30, 20) expected at the
        // end. The move after the release must be ignored; if it counted, the shift would be (40,
        // 20).
        emit o.form().titleLabel->mouseMove({35, 25}, {530, 520});
        emit o.form().titleLabel->mouseUp(Qt::LeftButton, {35, 25}, {530, 520});
        emit o.form().titleLabel->mouseMove({45, 25}, {540, 520});
        QTRY_COMPARE(o.form().pos(), start + QPoint(30, 20));
    }
};

QTEST_MAIN(OptionsTest)
#include "options_test.moc"
