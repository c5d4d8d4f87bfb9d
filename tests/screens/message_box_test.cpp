// SPDX-License-Identifier: MIT
// The message box on a whole program: the buttons and pictures each code
// shows, Enter and Esc, and what the answers do to the other screens and files.
#include "support/ui_harness.h"

#include "screens/about_screen.h"
#include "screens/end_screen.h"
#include "screens/high_score_screen.h"
#include "screens/main_menu.h"
#include "screens/message_box.h"
#include "screens/options_screen.h"
#include "screens/play_screen.h"
#include "toolkit/image_list.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"

#include <QLabel>
#include <QSignalSpy>

using namespace zunt;
using namespace zunt::test;

namespace {

bool Shows(const ui::PictureImage* image, int frame) {
    return image->hasPicture() &&
           image->picture().toImage() == ui::ImageList::Get("BoxButtons").frame(frame).toImage();
}

// Shown as the player sees it: the window is up and the button not hidden.
bool Up(const QWidget* w) {
    return w->isVisible();
}

// A program whose main menu has applied the settings (language 1 or 2).
struct Running {
    explicit Running(const char* language = "1") : h(DefaultOptions(language)) {
        h.create();
        h.start();
        started = WaitActive(h.program().menu);
    }
    Program& p() { return h.program(); }
    MessageBox& box() { return *h.program().box; }

    // Raises the box from a screen as that screen does and waits for it.
    bool raise(const char* code, QWidget* raiser, std::initializer_list<QWidget*> disable,
               std::optional<int> mark = std::nullopt) {
        // A screen raises the box while it is the active window.
        if (auto* f = qobject_cast<ui::BorderlessForm*>(raiser); f && !f->isVisible()) {
            f->showActive();
            if (!WaitActive(f))
                return false;
        }
        box().RaiseMessageBox("question", code, raiser, 150, 150, disable, mark);
        return WaitActive(&box());
    }
    void key(Qt::Key k) { QTest::keyClick(box().keyCatcher, k); }

    Harness h;
    bool started = false;
};

} // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    // Activation: the buttons of the code and the frames of the language.
    void buttonsAndPicturesOfTheCode_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<bool>("twoButtons");
        QTest::newRow("notice, English") << QByteArray("1") << QByteArray("F1;1B") << false;
        QTest::newRow("notice, Bulgarian") << QByteArray("2") << QByteArray("NoNet") << false;
        QTest::newRow("options notice") << QByteArray("2") << QByteArray("F3") << false;
        QTest::newRow("question, English") << QByteArray("1") << QByteArray("terminate4") << true;
        QTest::newRow("question, Bulgarian") << QByteArray("2") << QByteArray("F5;2B") << true;
        QTest::newRow("play again") << QByteArray("2") << QByteArray("F4;PlayAgain") << true;
    }
    void buttonsAndPicturesOfTheCode() {
        QFETCH(QByteArray, language);
        QFETCH(QByteArray, code);
        QFETCH(bool, twoButtons);
        Running r(language.constData());
        QVERIFY(r.started);
        QVERIFY(r.raise(code.constData(), r.p().menu, {r.p().menu}));
        const bool bg = language == "2";
        QCOMPARE(Up(r.box().yesImage), twoButtons);
        QCOMPARE(Up(r.box().noImage), twoButtons);
        QCOMPARE(Up(r.box().closeImage), !twoButtons);
        QVERIFY(Shows(r.box().yesImage, bg ? 12 : 0));
        QVERIFY(Shows(r.box().noImage, bg ? 15 : 3));
        QVERIFY(Shows(r.box().closeImage, bg ? 9 : 6));
        QCOMPARE(r.box().pos(), r.p().menu->pos() + QPoint(150, 150));
        QVERIFY(!r.p().menu->isEnabled());
        QCOMPARE(r.box().state(), MessageBoxState::Asking);

        // Hover and press follow the box's language; release changes nothing.
        ui::PictureImage* b = twoButtons ? r.box().yesImage : r.box().closeImage;
        const int base = twoButtons ? (bg ? 12 : 0) : (bg ? 9 : 6);
        emit b->mouseEnter();
        QVERIFY(Shows(b, base + 1));
        emit b->mouseDown(Qt::LeftButton, {}, {});
        QVERIFY(Shows(b, base + 2));
        emit b->mouseUp(Qt::LeftButton, {}, {});
        QVERIFY(Shows(b, base + 2));
        emit b->mouseLeave();
        QVERIFY(Shows(b, base));
    }

    // Enter and Esc on the one-button notices act as Close.
    void keysOfANoticeActAsClose_data() {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("key");
        QTest::newRow("F1;1B Enter") << QByteArray("F1;1B") << int(Qt::Key_Return);
        QTest::newRow("NoNet Esc") << QByteArray("NoNet") << int(Qt::Key_Escape);
        QTest::newRow("F3 Esc") << QByteArray("F3") << int(Qt::Key_Escape);
        QTest::newRow("F3 Enter") << QByteArray("F3") << int(Qt::Key_Return);
    }
    void keysOfANoticeActAsClose() {
        QFETCH(QByteArray, code);
        QFETCH(int, key);
        Running r;
        QVERIFY(r.started);
        QWidget* options = r.p().options;
        const bool fromOptions = code == "F3";
        if (fromOptions) {
            r.p().options->Open(r.p().menu);
            QVERIFY(WaitActive(options));
        }
        QVERIFY(r.raise(code.constData(), fromOptions ? options : r.p().menu,
                        fromOptions ? std::initializer_list<QWidget*>{r.p().menu, options}
                                    : std::initializer_list<QWidget*>{r.p().menu}));
        r.key(Qt::Key(key));
        QTRY_VERIFY(!r.box().isVisible());
        QVERIFY(r.p().menu->isEnabled());
        QVERIFY(options->isEnabled());
        QVERIFY(!r.h.endCode);
    }

    // The two ends of the program: "terminate0" leaves the file as it is,
    // "terminate1" ends through the orderly exit that writes the idle marker.
    void noticesThatEndTheProgram() {
        for (const char* code : {"terminate0", "terminate1"}) {
            Running r;
            QVERIFY(r.started);
            const std::string running = *r.h.read("Options.ini");
            QVERIFY(running.find(MarkerRunning) != std::string::npos);
            QVERIFY(r.raise(code, r.p().menu, {r.p().menu}));
            r.key(Qt::Key_Escape);
            if (std::string(code) == "terminate0") {
                // The game could not play: the end is not a success.
                QCOMPARE(r.h.endCode, std::optional<int>(Program::NoSettingsExitCode));
                QCOMPARE(r.h.read("Options.ini"), std::optional<std::string>(running));
            } else {
                QCOMPARE(r.h.endCode, std::optional<int>(0));
                QCOMPARE(r.h.read("Options.ini"), std::optional<std::string>(DefaultOptions()));
            }
        }
    }

    // Enter is Yes and Esc is No on the questions.
    void keysOfAQuestionAnswerYesAndNo() {
        {
            Running r;
            QVERIFY(r.started);
            QVERIFY(r.raise("terminate2", r.p().play, {r.p().play}, RaisedByPlay));
            r.key(Qt::Key_Escape);
            QTRY_VERIFY(!r.box().isVisible());
            QVERIFY(r.p().play->isEnabled());
            QVERIFY(r.p().play->isVisible());
            QVERIFY(!r.h.endCode);

            QVERIFY(r.raise("terminate2", r.p().play, {r.p().play}, RaisedByPlay));
            r.key(Qt::Key_Return);
            QCOMPARE(r.h.endCode, std::optional<int>(0));
            QCOMPARE(r.h.read("Options.ini"), std::optional<std::string>(DefaultOptions()));
        }
        {
            // New game from the play screen: back to the main menu.
            Running r;
            QVERIFY(r.started);
            r.p().menu->hide();
            QVERIFY(r.raise("F1;2B;NG", r.p().play, {r.p().play}, RaisedByPlay));
            r.key(Qt::Key_Return);
            QTRY_VERIFY(r.p().menu->isVisible());
            QVERIFY(!r.p().play->isVisible());
            QVERIFY(r.p().play->isEnabled());
            QVERIFY(!r.box().isVisible());
        }
    }

    // The end screen's leaving questions: without an online account Yes
    // leaves at once; with one it first offers the upload, and declining the
    // offer leaves without sending.
    void leavingTheEndScreen() {
        for (bool online : {false, true}) {
            Running r;
            QVERIFY(r.started);
            r.p().session.PlayerName = online ? "Ann" : OfflineUserName;
            r.p().accountCheckDone = true;
            r.p().menu->hide();
            QVERIFY(r.raise("NewGame", r.p().end, {r.p().end}, RaisedByEnd));
            r.key(Qt::Key_Return);
            if (online) {
                QCOMPARE(r.box().text(),
                         Bytes("Do you want to send your name and high score to our site?"));
                QCOMPARE(r.box().state(), MessageBoxState::UploadOffered);
                QVERIFY(r.box().isVisible());
                QVERIFY(Up(r.box().yesImage) && Up(r.box().noImage));
                r.key(Qt::Key_Escape);
            }
            QTRY_VERIFY(!r.box().isVisible());
            QTRY_VERIFY(r.p().menu->isVisible());
            QVERIFY(!r.p().end->isVisible());
            QVERIFY(r.p().end->isEnabled());
            QCOMPARE(r.box().text(), online ? Bytes("Do you want to send your name and high "
                                                    "score to our site?")
                                            : Bytes("question"));
        }
    }

    // Another window activated while the offer is up puts the box back to
    // Asking: the next No stays on the end screen. (The end screen itself,
    // disabled by the box, hands a click on it back to the box.)
    void reactivationForgetsTheOffer() {
        Running r;
        QVERIFY(r.started);
        r.p().session.PlayerName = "Ann";
        r.p().accountCheckDone = true;
        QVERIFY(r.raise("terminate4", r.p().end, {r.p().end}, RaisedByEnd));
        r.key(Qt::Key_Return);
        QCOMPARE(r.box().state(), MessageBoxState::UploadOffered);
        r.p().about->Open(r.p().end, Language::English);
        ZUNT_VERIFY_ACTIVE(r.p().about);
        QTRY_COMPARE(r.box().state(), MessageBoxState::Asking);
        QCOMPARE(r.box().background->tag, 0);
        PlayerActivates(&r.box());
        ZUNT_VERIFY_ACTIVE(&r.box());
        r.key(Qt::Key_Escape);
        QTRY_VERIFY(!r.box().isVisible());
        QVERIFY(r.p().end->isVisible());
        QVERIFY(r.p().end->isEnabled());
        QVERIFY(!r.h.endCode);
    }

    // Yes on the erase question deletes only the file of the language on
    // screen and shows the high-score screen anew; No keeps both files.
    void eraseOnlyTheCurrentLanguage() {
        for (bool yes : {false, true}) {
            Running r("2");
            QVERIFY(r.started);
            r.h.write("Class1.zunt", "english\r\n");
            r.h.write("Class2.zunt", "bulgarian\r\n");
            r.p().highScores->showActive();
            QVERIFY(WaitActive(r.p().highScores));
            r.box().RaiseMessageBox("erase?", "F5;2B", r.p().highScores, 15, 150,
                                    {r.p().menu, r.p().highScores});
            QVERIFY(WaitActive(&r.box()));
            r.key(yes ? Qt::Key_Return : Qt::Key_Escape);
            QTRY_VERIFY(!r.box().isVisible());
            QVERIFY(r.h.exists("Class1.zunt"));
            QCOMPARE(r.h.exists("Class2.zunt"), !yes);
            QVERIFY(r.p().menu->isEnabled());
            QVERIFY(r.p().highScores->isEnabled());
            QTRY_VERIFY(r.p().highScores->isVisible());
            QVERIFY(WaitActive(r.p().highScores));
        }
    }

    // A raise while the box is up replaces text and code, but the buttons of
    // the earlier code stay: Yes then does nothing, No frees every screen.
    void raiseOverAnOpenQuestion() {
        Running r;
        QVERIFY(r.started);
        QVERIFY(r.raise("terminate2", r.p().play, {r.p().play}, RaisedByPlay));
        QSignalSpy activations(&r.box(), &ui::BorderlessForm::activated);
        r.box().RaiseMessageBox("no net", "NoNet", r.p().menu, 150, 150, {r.p().menu});
        XRoundTrip();
        QCOMPARE(activations.count(), 0);
        QCOMPARE(r.box().code(), std::string("NoNet"));
        QVERIFY(Up(r.box().yesImage) && Up(r.box().noImage));
        QVERIFY(!Up(r.box().closeImage));
        r.key(Qt::Key_Return);
        QVERIFY(r.box().isVisible());
        QVERIFY(!r.h.endCode);
        r.key(Qt::Key_Escape);
        QTRY_VERIFY(!r.box().isVisible());
        for (QWidget* w :
             {static_cast<QWidget*>(r.p().menu), static_cast<QWidget*>(r.p().play),
              static_cast<QWidget*>(r.p().end), static_cast<QWidget*>(r.p().highScores)})
            QVERIFY(w->isEnabled());
    }
};

QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
