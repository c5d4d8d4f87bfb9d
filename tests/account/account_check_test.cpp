// The account check at the main menu's first activation: the site's login
// page over the menu, the name read from the user page, or offline play.
#include "support/box_texts.h"
#include "support/ui_harness.h"

#include "site/site_process.h"

#include "screens/main_menu.h"
#include "screens/message_box.h"
#include "screens/play_screen.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"
#include "toolkit/web_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

using namespace zunt;
using namespace zunt::test;

namespace {

// A loopback port on which nothing listens.
QString ClosedPortUrl() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return QString("http://127.0.0.1:%1").arg(port);
}

BuildSettings WithSite(const QString& url) {
    BuildSettings b = BuildSettings::Defaults();
    b.siteBaseUrl = url;
    return b;
}

QWebEngineView* EngineView(MainMenu* menu) {
    return menu->findChild<QWebEngineView*>("WebEngineView");
}

} // namespace

class AccountCheckTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::WebView::StartEngine(); }

    void unreachableSiteMeansOfflinePlay() {
        Harness h;
        h.writeWords("Words1.zunt", {"apple", "house", "river"});
        h.build = WithSite(ClosedPortUrl());
        Program& p = h.create();
        h.start();
        QTRY_VERIFY_WITH_TIMEOUT(p.box->isVisible(), 40000);
        QCOMPARE(p.box->textLabel->text(), QString::fromUtf8(ShownText("NoNet").english));
        QCOMPARE(p.box->code(), std::string("NoNet"));
        QVERIFY(p.accountCheckDone);
        QCOMPARE(p.session.PlayerName, Bytes(OfflineUserName));
        QVERIFY(!p.hasOnlineAccount());
        QVERIFY(WaitActive(p.box));
        QTest::keyClick(p.box->keyCatcher, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(p.menu->isEnabled(), 15000);
        QVERIFY(!p.box->isVisible());
        // The web view leaves the window at its next download-finished event.
        QTRY_COMPARE_WITH_TIMEOUT(p.menu->accountView->left(), 800, 10000);
        // The menu's own activation after the box (it empties the entry field) comes first.
        QVERIFY(WaitActive(p.menu));

        Click(p.menu->newGameImage);
        QVERIFY(p.menu->entryField->isVisible());
        p.menu->entryField->setText("Ann");
        Click(p.menu->enterImage);
        QTRY_VERIFY_WITH_TIMEOUT(p.play->isVisible(), 15000);
        QVERIFY(p.hasOnlineAccount()); // the typed name has replaced the offline name
    }

    void signingInGivesTheAccountName() {
        Harness h;
        zunt::site::testing::SiteProcess site({"--db", (h.path() / "site.sqlite").string()});
        h.writeWords("Words1.zunt", {"apple", "house", "river"});
        h.build = WithSite(QString("http://127.0.0.1:%1").arg(site.port()));
        Program& p = h.create();
        h.start();
        // The login page shows over the menu, below the title strip.
        QTRY_COMPARE_WITH_TIMEOUT(p.menu->accountView->left(), 0, 20000);
        QWebEngineView* view = EngineView(p.menu);
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->url().toString().endsWith("/app/login.php"), 40000);
        // The form is there once the page has been read to its end.
        // Answers may come when the page goes at the test's end: they write
        // into a value that lives as long as they do.
        auto formReady = std::make_shared<bool>(false);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                view->page()->runJavaScript(
                    "document.readyState === 'complete' && "
                    "document.getElementById('register-name') !== null",
                    [formReady](const QVariant& v) { *formReady = v.toBool(); });
                return *formReady;
            }(),
            40000);
        Click(p.menu->newGameImage); // nothing happens while the check runs
        QVERIFY(!p.play->isVisible());
        QVERIFY(!p.menu->entryField->isVisible());

        // The player creates an account on the page: "Иван Петров" in Windows-1251.
        view->page()->runJavaScript(
            QString::fromUtf8("document.getElementById('register-name').value = 'Иван Петров';"
                              "document.getElementById('register-password').value = 'secret12';"
                              "document.getElementById('register-password2').value = 'secret12';"
                              "document.getElementById('register-name').form.submit();"));
        QTRY_VERIFY_WITH_TIMEOUT(p.accountCheckDone, 40000);
        QCOMPARE(ui::FromCp1251(p.session.PlayerName), QString::fromUtf8("Иван Петров"));
        QVERIFY(p.hasOnlineAccount());
        QCOMPARE(p.menu->accountView->left(), 800);
        QVERIFY(!p.box->isVisible());

        // New Game starts at once with the account name.
        QVERIFY(WaitActive(p.menu));
        Click(p.menu->newGameImage);
        QTRY_VERIFY_WITH_TIMEOUT(p.play->isVisible(), 15000);
        QVERIFY(!p.menu->isVisible());
        QCOMPARE(ui::FromCp1251(p.session.PlayerName), QString::fromUtf8("Иван Петров"));
    }
};

QTEST_MAIN(AccountCheckTest)
#include "account_check_test.moc"
