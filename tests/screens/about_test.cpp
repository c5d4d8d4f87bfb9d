// SPDX-License-Identifier: MIT
// The about screen on a whole program: the opener's steps, the logo switch,
// the links and the ways to close it.
#include "support/ui_harness.h"

#include "screens/about_screen.h"
#include "screens/main_menu.h"
#include "screens/play_screen.h"
#include "toolkit/image_list.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"

#include <QDesktopServices>
#include <QLabel>
#include <QUrl>

using namespace zunt;
using namespace zunt::test;

namespace {

bool Shows(const ui::PictureImage* image, const char* list, int frame) {
    return image->hasPicture() &&
           image->picture().toImage() == ui::ImageList::Get(list).frame(frame).toImage();
}

// Records the pages the screen asks the system browser to open.
class Browser : public QObject {
    Q_OBJECT
public:
    Browser() {
        QDesktopServices::setUrlHandler("http", this, "open");
        QDesktopServices::setUrlHandler("https", this, "open");
    }
    ~Browser() override {
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
    }
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toString(); }
};

struct Running {
    explicit Running(const char* language = "1") : h(DefaultOptions(language)) {
        h.build.siteBaseUrl = QStringLiteral("http://127.0.0.1:8123");
        h.build.designerHomePage = QStringLiteral("http://designer.example/home");
        h.create();
        h.start();
        MainMenu* menu = h.program().menu;
        started = WaitActive(menu);
    }
    AboutScreen& about() { return *h.program().about; }
    Program& p() { return h.program(); }

    Harness h;
    bool started = false;
};

} // namespace

class AboutTest : public QObject {
    Q_OBJECT

private slots:
    // The captions follow the opener's language, the thanked name moves past the
    // longer Bulgarian caption, Close follows the language of the settings.
    void openerSteps_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("openerBulgarian");
        QTest::addColumn<QString>("thanks");
        QTest::addColumn<int>("label12Left");
        QTest::addColumn<int>("closeFrame");
        QTest::newRow("English") << QByteArray("1") << false << "Special thanks to" << 280 << 0;
        QTest::newRow("Bulgarian") << QByteArray("2") << true
                                   << QString::fromUtf8("Специални благодарности на") << 350 << 3;
        // The play screen keeps its own copy of the language of its round.
        QTest::newRow("Bulgarian opener, English settings")
            << QByteArray("1") << true << QString::fromUtf8("Специални благодарности на") << 350
            << 0;
    }
    void openerSteps() {
        QFETCH(QByteArray, settings);
        QFETCH(bool, openerBulgarian);
        QFETCH(QString, thanks);
        QFETCH(int, label12Left);
        QFETCH(int, closeFrame);
        Running r(settings.constData());
        QVERIFY(r.started);
        r.about().Open(r.p().menu, openerBulgarian ? Language::Bulgarian : Language::English);
        QVERIFY(WaitActive(&r.about()));
        QCOMPARE(r.about().pos(), r.p().menu->pos() + QPoint(120, 80));
        QCOMPARE(r.about().thanksLabel->text(), thanks);
        QCOMPARE(r.about().designByLabel->text(),
                 openerBulgarian ? QString::fromUtf8("Дизайн от ") : QStringLiteral("Design by "));
        QCOMPARE(r.about().thankedLabel->x(), label12Left);
        QCOMPARE(r.about().feedbackLink->text(), QStringLiteral("http://127.0.0.1:8123"));
        QVERIFY(Shows(r.about().closeImage, "AboutClose", closeFrame));
        QVERIFY(Shows(r.about().logoImage, "AboutLogos", 0));
        // Nothing of the screen's own lies beyond its right edge.
        for (QLabel* l : r.about().findChildren<QLabel*>())
            QVERIFY2(l->geometry().right() < 394, qPrintable(l->objectName()));
    }

    // A second opener only brings the open screen to the front: the texts keep
    // the first opener's language and the screen stays where it is.
    void secondOpenerOnlyBringsToTheFront() {
        Running r;
        QVERIFY(r.started);
        r.about().Open(r.p().menu, Language::English);
        QVERIFY(WaitActive(&r.about()));
        r.about().move(60, 40);
        r.p().play->showActive();
        QVERIFY(WaitActive(r.p().play));
        r.about().Open(r.p().play, Language::Bulgarian);
        QVERIFY(WaitActive(&r.about()));
        QCOMPARE(r.about().pos(), QPoint(60, 40));
        QCOMPARE(r.about().feedbackLabel->text(), QStringLiteral("Please give feedback at "));
        QCOMPARE(r.about().thankedLabel->x(), 280);
    }

    // Each entry switches the logo; a click opens the designer's page only
    // while the designer's logo is shown; every opening shows the maker's.
    void logoSwitchAndLinks() {
        Running r;
        QVERIFY(r.started);
        Browser browser;
        AboutScreen& a = r.about();
        a.Open(r.p().menu, Language::English);
        QVERIFY(WaitActive(&a));
        emit a.logoImage->mouseEnter();
        QCOMPARE(a.logo(), AboutScreen::Logo::Designer);
        QVERIFY(Shows(a.logoImage, "AboutLogos", 1));
        emit a.logoImage->mouseLeave();
        QVERIFY(Shows(a.logoImage, "AboutLogos", 1));
        emit a.logoImage->clicked(); // the pointer is on the logo already
        QCOMPARE(browser.opened, QStringList{"http://designer.example/home"});
        emit a.logoImage->mouseEnter();
        QVERIFY(Shows(a.logoImage, "AboutLogos", 0));
        emit a.logoImage->clicked(); // the pointer is on the logo already
        QCOMPARE(browser.opened.size(), 1);

        Click(a.designerLink);
        Click(a.feedbackLink);
        QCOMPARE(browser.opened,
                 (QStringList{"http://designer.example/home", "http://designer.example/home",
                              "http://127.0.0.1:8123/book.php"}));

        emit a.logoImage->mouseEnter();
        QCOMPARE(a.logo(), AboutScreen::Logo::Designer);
        a.onCloseClicked();
        a.Open(r.p().menu, Language::English);
        QCOMPARE(a.logo(), AboutScreen::Logo::Maker);
        QVERIFY(Shows(a.logoImage, "AboutLogos", 0));
    }

    void enterEscAndCloseHideIt() {
        Running r("2");
        QVERIFY(r.started);
        AboutScreen& a = r.about();
        for (int way = 0; way < 3; ++way) {
            a.Open(r.p().menu, Language::Bulgarian);
            QVERIFY(WaitActive(&a));
            if (way == 2) {
                emit a.closeImage->mouseEnter();
                QVERIFY(Shows(a.closeImage, "AboutClose", 4));
                emit a.closeImage->mouseDown(Qt::LeftButton, {}, {});
                QVERIFY(Shows(a.closeImage, "AboutClose", 5));
                Click(a.closeImage);
            } else {
                QTest::keyClick(a.keyCatcher, way == 0 ? Qt::Key_Return : Qt::Key_Escape);
            }
            QTRY_VERIFY(!a.isVisible());
        }
        // Other keys do nothing.
        a.Open(r.p().menu, Language::Bulgarian);
        QVERIFY(WaitActive(&a));
        QTest::keyClick(a.keyCatcher, Qt::Key_Space);
        QTest::keyClick(a.keyCatcher, Qt::Key_A);
        QVERIFY(a.isVisible());
    }

    void titleDragsTheWindow() {
        Running r;
        QVERIFY(r.started);
        AboutScreen& a = r.about();
        a.Open(r.p().menu, Language::English);
        QVERIFY(WaitActive(&a));
        const QPoint start = a.pos();
        emit a.titleLabel->mouseDown(Qt::LeftButton, {5, 5}, {500, 500});
        emit a.titleLabel->mouseMove({25, 45}, {520, 540});
        emit a.titleLabel->mouseUp(Qt::LeftButton, {25, 45}, {520, 540});
        QTRY_COMPARE(a.pos(), start + QPoint(20, 40));
    }
};

QTEST_MAIN(AboutTest)
#include "about_test.moc"
