// SPDX-License-Identifier: MIT
// A web view draws its page in a window of its own laid over its screen: the
// page shows at the view's place inside the screen and nowhere else, moves
// with the screen, hides with it, and a click into the page is no new
// activation of the screen.
#include "toolkit/accessibility.h"
#include "toolkit/borderless_form.h"
#include "toolkit/web_view.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <unistd.h>

using namespace zunt::ui;

namespace {

const QColor PageColour(0, 128, 0);
const char* const GreenPage = "data:text/html,<body style='margin:0;background:rgb(0,128,0)'>";
// A text field over the whole page.
const char* const FieldPage =
    "data:text/html,<body style='margin:0'><input id='f' style='width:100%;height:400px'>";

void Xdotool(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    p.waitForFinished(5000);
}

// A click as the player's hand makes it, at a point of the desktop.
void ClickDesktop(QPoint p) {
    Xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
    Xdotool({"click", "1"});
}

QColor DesktopPixel(QPoint p) {
    return QApplication::primaryScreen()
        ->grabWindow(0, p.x(), p.y(), 1, 1)
        .toImage()
        .pixelColor(0, 0);
}

// A screen of the program's kind with a plain background.
class Screen : public BorderlessForm {
public:
    Screen(const char* name, QSize size) : BorderlessForm(name, name, size) {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(200, 30, 30));
        setPalette(pal);
    }
};

bool WaitActive(QWidget* w) {
    return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 15000);
}

} // namespace

class WebViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { WebView::StartEngine(); }

    void pageShowsAtItsPlaceAndFollowsTheScreen() {
        Screen screen("screen", QSize(680, 512));
        screen.placeAt(150, 100);
        // Wider than the screen, as the main menu's account view: the part
        // beyond the screen's right edge is not shown.
        WebView view(&screen, "view", QRect(0, 26, 710, 512));
        screen.showActive();
        QVERIFY(WaitActive(&screen));
        QVERIFY(!view.carrier()); // no page before the first navigation
        view.navigate(GreenPage);
        QVERIFY(view.carrier());
        QWidget* carrier = view.carrier();
        QTRY_VERIFY(carrier->isVisible());
        QCOMPARE(carrier->geometry(), QRect(150, 126, 680, 486));
        QTRY_COMPARE(DesktopPixel({150 + 340, 100 + 300}), PageColour);
        QCOMPARE(DesktopPixel({150 + 340, 100 + 10}), QColor(200, 30, 30)); // the title strip
        // The page has the keyboard now; its screen holds the activation.
        QTRY_COMPARE(QApplication::activeWindow(), carrier);
        QVERIFY(screen.holdsActivation());

        screen.move(300, 200);
        QTRY_COMPARE(carrier->geometry(), QRect(300, 226, 680, 486));
        QTRY_COMPARE(DesktopPixel({300 + 340, 200 + 300}), PageColour);

        struct Step {
            const char* what;
            std::function<void()> act;
            bool pageShown;
        };
        const Step steps[] = {
            {"out of the screen", [&] { view.setLeft(800); }, false},
            {"back in", [&] { view.setLeft(0); }, true},
            {"screen hidden", [&] { screen.hide(); }, false},
            {"screen shown", [&] { screen.show(); }, true},
            {"screen minimised", [&] { screen.showMinimized(); }, false},
            {"screen restored", [&] { screen.showNormal(); }, true},
        };
        for (const Step& s : steps) {
            s.act();
            QTRY_VERIFY2(carrier->isVisible() == s.pageShown, s.what);
        }
        QTRY_COMPARE(carrier->geometry(), QRect(300, 226, 680, 486));
    }

    // A page on show has the screen's keyboard: the controls under it are
    // out of the Tab order and out of a screen reader's view, Tab past the
    // page's last field reaches the screen's next control and Tab there
    // comes back to the page's first field; once the page goes, the
    // controls and the keys are the screen's again.
    void pageTakesTheKeyboardAndGivesItBack() {
        Screen screen("screen", QSize(680, 512));
        screen.placeAt(150, 100);
        auto* under = new QLineEdit(&screen); // under the page
        under->setObjectName("under");
        under->setGeometry(56, 99, 135, 33);
        auto* beside = new QLineEdit(&screen); // in the title strip, beside it
        beside->setObjectName("beside");
        beside->setGeometry(593, 0, 80, 24);
        under->setFocus();
        WebView view(&screen, "view", QRect(0, 26, 710, 512));
        view.navigate("data:text/html,<input id='a'><input id='b'>");
        screen.showActive();
        QVERIFY(WaitActive(&screen));
        QVERIFY(WaitActive(view.carrier()));
        QVERIFY(screen.holdsActivation());
        QCOMPARE(under->focusPolicy(), Qt::NoFocus);
        QVERIFY(IsHiddenFromScreenReader(under));
        QCOMPARE(beside->focusPolicy(), Qt::StrongFocus);
        QVERIFY(!IsHiddenFromScreenReader(beside));

        auto* engineView = view.carrier()->findChild<QWebEngineView*>();
        auto focused = std::make_shared<QString>();
        const auto focusedField = [&] {
            engineView->page()->runJavaScript(
                "document.activeElement ? document.activeElement.id : ''",
                [focused](const QVariant& v) { *focused = v.toString(); });
            return *focused;
        };
        QTRY_COMPARE_WITH_TIMEOUT(focusedField(), QString("a"), 20000); // the first field
        Xdotool({"key", "Tab"});
        QTRY_COMPARE(focusedField(), QString("b"));
        Xdotool({"key", "Tab"}); // past the last field
        QVERIFY(WaitActive(&screen));
        QTRY_VERIFY(beside->hasFocus());
        Xdotool({"key", "Tab"}); // on, past the screen's last control
        QVERIFY(WaitActive(view.carrier()));
        QTRY_COMPARE(focusedField(), QString("a"));
        Xdotool({"key", "shift+Tab"}); // back before the page's first field
        QVERIFY(WaitActive(&screen));
        QTRY_VERIFY(beside->hasFocus());

        Xdotool({"key", "shift+Tab"}); // into the page from its end
        QVERIFY(WaitActive(view.carrier()));
        QTRY_COMPARE(focusedField(), QString("b"));
        view.setLeft(800);
        QVERIFY(WaitActive(&screen));
        QTRY_VERIFY(under->hasFocus());
        QCOMPARE(under->focusPolicy(), Qt::StrongFocus);
        QVERIFY(!IsHiddenFromScreenReader(under));
    }

    void clickIntoThePageIsNoNewActivationOfItsScreen() {
        Screen screen("screen", QSize(680, 512));
        screen.placeAt(150, 100);
        Screen other("other", QSize(389, 259));
        other.placeAt(900, 100);
        WebView view(&screen, "view", QRect(0, 26, 710, 512));
        bool loaded = false;
        connect(&view, &WebView::documentComplete, this, [&] { loaded = true; });
        // The page is there before its screen first shows, as when a screen
        // is shown again.
        view.navigate(FieldPage);
        screen.showActive();
        QVERIFY(WaitActive(&screen));
        QTRY_VERIFY(view.carrier()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(loaded, 20000);
        QSignalSpy activated(&screen, &BorderlessForm::activated);
        QSignalSpy deactivated(&screen, &BorderlessForm::deactivated);

        ClickDesktop({150 + 340, 100 + 200}); // into the page's field
        QVERIFY(WaitActive(view.carrier()));
        QVERIFY(screen.holdsActivation());
        Xdotool({"type", "hi"});
        auto* engineView = view.carrier()->findChild<QWebEngineView*>();
        // Answers may come after the test's end (when the page goes): they
        // write into a value that lives as long as they do.
        auto typed = std::make_shared<QString>();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                engineView->page()->runJavaScript(
                    "document.getElementById('f').value",
                    [typed](const QVariant& v) { *typed = v.toString(); });
                return *typed == "hi";
            }(),
            10000);
        ClickDesktop({150 + 300, 100 + 10}); // the screen's title strip
        QVERIFY(WaitActive(&screen));
        QCOMPARE(activated.count(), 0);
        QCOMPARE(deactivated.count(), 0);

        // From another screen of the program, a click into the page activates its screen.
        other.showActive();
        QVERIFY(WaitActive(&other));
        QTRY_COMPARE(deactivated.count(), 1);
        QSignalSpy otherDeactivated(&other, &BorderlessForm::deactivated);
        ClickDesktop({150 + 340, 100 + 200});
        QVERIFY(WaitActive(view.carrier()));
        QTRY_COMPARE(activated.count(), 1);
        QCOMPARE(otherDeactivated.count(), 1);
    }

    // A new page shows only once its first load has ended: while the server
    // is slow to answer, the screen's own picture shows at the page's place,
    // and a window opened over the screen meanwhile stays above the page when
    // it comes.
    void pageShowsOnlyOnceItsLoadHasEnded() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> clients;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* c = server.nextPendingConnection())
                clients << c;
        });
        const auto request = [&clients]() -> QTcpSocket* {
            for (QTcpSocket* c : clients)
                if (c->bytesAvailable() > 0)
                    return c;
            return nullptr;
        };
        Screen screen("screen", QSize(680, 512));
        screen.placeAt(150, 100);
        WebView view(&screen, "view", QRect(0, 26, 680, 486));
        screen.showActive();
        QVERIFY(WaitActive(&screen));
        view.navigate(QString("http://127.0.0.1:%1/").arg(server.serverPort()));
        QTRY_VERIFY_WITH_TIMEOUT(request(), 20000);
        QVERIFY(view.carrier());
        QTest::qWait(300); // what would show of a page that has not come, shows by now
        QCOMPARE(DesktopPixel({150 + 340, 100 + 300}), QColor(200, 30, 30));
        QCOMPARE(DesktopPixel({150 + 100, 100 + 450}), QColor(200, 30, 30));

        Screen over("over", QSize(200, 200));
        QPalette pal = over.palette();
        pal.setColor(QPalette::Window, QColor(30, 30, 200));
        over.setPalette(pal);
        over.placeAt(150 + 300, 100 + 200);
        over.showActive();
        QVERIFY(WaitActive(&over));

        const QByteArray body = "<body style='margin:0;background:rgb(0,128,0)'>";
        request()->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                         "Content-Length: " +
                         QByteArray::number(body.size()) + "\r\n\r\n" + body);
        request()->disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(DesktopPixel({150 + 100, 100 + 450}), PageColour, 20000);
        QTest::qWait(300);
        QCOMPARE(DesktopPixel({150 + 340, 100 + 300}), QColor(30, 30, 200));
    }
};

int main(int argc, char** argv) {
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    QApplication app(argc, argv);
    WebViewTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "web_view_test.moc"
