// SPDX-License-Identifier: MIT
// The account check at the main menu's first activation, against the real
// site and the real web engine: the site's login page over the menu, the name
// read from the user page, a player known again at the next start, play
// without an account, and offline play when the site cannot be had.
#include "support/box_texts.h"
#include "support/closed_port.h"
#include "support/small_disk.h"
#include "support/ui_harness.h"

#include "site/site_process.h"

#include "screens/about_screen.h"
#include "screens/end_screen.h"
#include "screens/high_score_screen.h"
#include "screens/main_menu.h"
#include "screens/message_box.h"
#include "screens/play_screen.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"
#include "toolkit/web_view.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zunt;
using namespace zunt::test;
using zunt::site::testing::SiteProcess;
using zunt::site::testing::TempDir;

namespace {

constexpr int PageTimeout = 40000;

std::string g_noNamespace; // why a read-only folder cannot be had, if so

// A loopback port that takes every connection and never answers.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof addr;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), size);
        ::listen(fd_, 64); // the system takes the connections; nobody reads them
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &size);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    QString url() const { return QString("http://127.0.0.1:%1").arg(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

QString SiteUrl(const SiteProcess& site) {
    return QString("http://127.0.0.1:%1").arg(site.port());
}

BuildSettings WithSite(const QString& url) {
    BuildSettings b = BuildSettings::Defaults();
    b.siteBaseUrl = url;
    return b;
}

// The page of a screen's web view (a view that sleeps unseen may get a new
// one: it is looked up anew every time).
QWebEngineView* EngineView(QWidget* screen) {
    return screen->findChild<QWebEngineView*>("WebEngineView");
}

// Runs the script in the screen's page until it gives true, one run at a
// time. Answers may come when the page goes at the test's end: they write
// into values that live as long as they do.
bool PageSays(QWidget* screen, const QString& script, int ms = PageTimeout) {
    auto yes = std::make_shared<bool>(false);
    auto asking = std::make_shared<bool>(false);
    QElapsedTimer time;
    time.start();
    while (!*yes && time.elapsed() < ms) {
        QWebEngineView* view = EngineView(screen);
        if (view && !*asking) {
            *asking = true;
            view->page()->runJavaScript(script, [yes, asking](const QVariant& v) {
                *yes = v.toBool();
                *asking = false;
            });
        }
        QTest::qWait(50);
    }
    return *yes;
}

void RunScript(QWidget* screen, const QString& script) {
    EngineView(screen)->page()->runJavaScript(script);
}

// The sign-in page is over the menu, read to its end.
bool ShowsSignInPage(Program& p) {
    return PageSays(p.menu, "location.pathname === '/app/login.php' && "
                            "document.readyState === 'complete' && "
                            "document.getElementById('register-name') !== null");
}

// The player creates an account on the sign-in page.
void CreateAccount(Program& p, const QString& name) {
    RunScript(p.menu, QString("document.getElementById('register-name').value = '%1';"
                              "document.getElementById('register-password').value = 'secret12';"
                              "document.getElementById('register-password2').value = 'secret12';"
                              "document.getElementById('register-name').form.submit();")
                          .arg(name));
}

// The check has ended with the account's name: the menu is free, no notice.
void ExpectOnline(Program& p, const QString& name) {
    QTRY_VERIFY_WITH_TIMEOUT(p.accountCheckDone, PageTimeout);
    QCOMPARE(ui::FromCp1251(p.session.PlayerName), name);
    QVERIFY(p.hasOnlineAccount());
    QCOMPARE(p.menu->accountView->left(), 800);
    QVERIFY(!p.box->isVisible());
}

// The check has ended offline without a notice (the site was reached), and
// New Game asks for a name, which then starts the game.
void ExpectOfflineWithoutNotice(Program& p) {
    QTRY_VERIFY_WITH_TIMEOUT(p.accountCheckDone, PageTimeout);
    QCOMPARE(p.session.PlayerName, Bytes(OfflineUserName));
    QVERIFY(!p.box->isVisible()); // a notice is raised as the check ends, if at all
    QCOMPARE(p.menu->accountView->left(), 800);
    QVERIFY(!p.hasOnlineAccount()); // no upload, until a typed name replaces the offline one
    QVERIFY(WaitActive(p.menu));
    Click(p.menu->newGameImage);
    QVERIFY(p.menu->entryField->isVisible());
    QVERIFY(!p.play->isVisible());
    p.menu->entryField->setText("Ann");
    Click(p.menu->enterImage);
    QTRY_VERIFY_WITH_TIMEOUT(p.play->isVisible(), 15000);
    QVERIFY(!p.box->isVisible());
}

void WriteWords(Harness& h) {
    h.writeWords("Words1.zunt", {"apple", "house", "river"});
}

} // namespace

class AccountCheckTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::WebView::StartEngine(); }

    void unreachableSiteMeansOfflinePlay() {
        Harness h;
        WriteWords(h);
        h.build = WithSite(ClosedPortUrl());
        Program& p = h.create();
        h.start();
        QTRY_VERIFY_WITH_TIMEOUT(p.box->isVisible(), PageTimeout);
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

    // A game built or installed without a site plays offline by choice: no
    // page is asked for, no notice shows, New Game asks for a name, and the
    // typed name never makes an account to upload for; the high scores offer
    // no online list and the About screen no feedback book.
    void noSiteMeansOfflinePlayByChoice() {
        Harness h;
        WriteWords(h);
        h.build = WithSite(QString());
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.menu));
        QVERIFY(p.accountCheckDone);
        QCOMPARE(p.session.PlayerName, Bytes(OfflineUserName));
        QCOMPARE(p.menu->accountView->left(), 800);
        QCOMPARE(p.menu->accountView->currentUrl(), QString());
        QVERIFY(!p.box->isVisible());

        Click(p.menu->highScoreImage);
        HighScoreScreen& s = *p.highScores;
        QVERIFY(WaitActive(&s));
        QCOMPARE(s.topListView->currentUrl(), QString());
        QVERIFY(!s.toggleImage->isVisible());
        QCOMPARE(s.topListView->left(), 500); // out of the screen
        QTest::keyClick(s.keyCatcher, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!s.isVisible(), 5000);

        QVERIFY(WaitActive(p.menu));
        Click(p.menu->newGameImage);
        QVERIFY(p.menu->entryField->isVisible());
        p.menu->entryField->setText("Ann");
        Click(p.menu->enterImage);
        QTRY_VERIFY_WITH_TIMEOUT(p.play->isVisible(), 15000);
        QVERIFY(!p.box->isVisible());
        QVERIFY(!p.hasOnlineAccount()); // no upload question at the game's end
        QVERIFY(!p.about->feedbackLink->isVisibleTo(p.about));
        QVERIFY(!p.about->feedbackLabel->isVisibleTo(p.about));
        QCOMPARE(p.menu->accountView->currentUrl(), QString());
    }

    // A site that takes the connection and never sends a page: the check
    // ends as one that cannot connect, once the page has had its 20 seconds.
    void siteThatNeverAnswersMeansOfflinePlay() {
        SilentServer silent;
        Harness h;
        WriteWords(h);
        h.build = WithSite(silent.url());
        Program& p = h.create();
        QElapsedTimer time;
        time.start();
        h.start();
        QTRY_VERIFY_WITH_TIMEOUT(p.box->isVisible(), 30000);
        QVERIFY2(time.elapsed() >= 20000, qPrintable(QString::number(time.elapsed())));
        QCOMPARE(p.box->code(), std::string("NoNet"));
        QCOMPARE(p.session.PlayerName, Bytes(OfflineUserName));
        // No page will end loading: the view is out of the way at once.
        QCOMPARE(p.menu->accountView->left(), 800);
        QVERIFY(WaitActive(p.box));
        QTest::keyClick(p.box->keyCatcher, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(p.menu->isEnabled(), 15000);
        QVERIFY(WaitActive(p.menu));
        Click(p.menu->newGameImage);
        QVERIFY(p.menu->entryField->isVisible());
        p.menu->entryField->setText("Ann");
        Click(p.menu->enterImage);
        QTRY_VERIFY_WITH_TIMEOUT(p.play->isVisible(), 15000);
    }

    void signingInGivesTheAccountName() {
        Harness h;
        SiteProcess site({"--db", (h.path() / "site.sqlite").string()});
        WriteWords(h);
        h.build = WithSite(SiteUrl(site));
        Program& p = h.create();
        h.start();
        // The login page shows over the menu, below the title strip.
        QTRY_COMPARE_WITH_TIMEOUT(p.menu->accountView->left(), 0, 20000);
        QVERIFY(ShowsSignInPage(p));
        Click(p.menu->newGameImage); // nothing happens while the check runs
        QVERIFY(!p.play->isVisible());
        QVERIFY(!p.menu->entryField->isVisible());

        CreateAccount(p, QString::fromUtf8("Иван Петров")); // sent in Windows-1251
        ExpectOnline(p, QString::fromUtf8("Иван Петров"));

        // New Game starts at once with the account name.
        QVERIFY(WaitActive(p.menu));
        Click(p.menu->newGameImage);
        QTRY_VERIFY_WITH_TIMEOUT(p.play->isVisible(), 15000);
        QVERIFY(!p.menu->isVisible());
        QCOMPARE(ui::FromCp1251(p.session.PlayerName), QString::fromUtf8("Иван Петров"));
    }

    // The player who signed in and left in order is known at the next start
    // in the same play folder: no click, no typing.
    void secondStartIsKnownAgain() {
        Harness h;
        TempDir siteDir;
        SiteProcess site({"--db", (siteDir.path() / "site.sqlite").string()});
        WriteWords(h);
        h.build = WithSite(SiteUrl(site));
        {
            Program& p = h.create();
            h.start();
            QVERIFY(ShowsSignInPage(p));
            CreateAccount(p, "Ann Lee");
            ExpectOnline(p, "Ann Lee");
            p.OrderlyExit();
            QVERIFY(h.endCode == 0);
            h.destroy();
        }
        Program& p = h.create();
        h.start();
        ExpectOnline(p, "Ann Lee");
        QVERIFY(WaitActive(p.menu));
        Click(p.menu->newGameImage);
        QTRY_VERIFY_WITH_TIMEOUT(p.play->isVisible(), 15000);
    }

    // Sign out in the online top list ends the session, in this run too
    // (the name stays the running game's), the next start shows the sign-in
    // page, and it stays there while the player takes their time.
    void signOutInTheTopListShowsTheSignInPageNextTime() {
        Harness h;
        TempDir siteDir;
        SiteProcess site({"--db", (siteDir.path() / "site.sqlite").string()});
        WriteWords(h);
        h.build = WithSite(SiteUrl(site));
        {
            Program& p = h.create();
            h.start();
            QVERIFY(ShowsSignInPage(p));
            CreateAccount(p, "Ann Lee");
            ExpectOnline(p, "Ann Lee");
            QVERIFY(WaitActive(p.menu));
            HighScoreScreen& s = *p.highScores;
            Click(p.menu->highScoreImage);
            QVERIFY(WaitActive(&s));
            QTRY_VERIFY_WITH_TIMEOUT(s.toggleImage->isVisible(), PageTimeout);
            Click(s.toggleImage);
            QCOMPARE(s.topListView->left(), 0);
            // The line and the list stay inside what the screen shows.
            QVERIFY(PageSays(&s, "window.innerWidth === 466 && "
                                 "document.documentElement.scrollWidth <= window.innerWidth"));
            QVERIFY(PageSays(&s, "document.querySelector('form.playing b').textContent === "
                                 "'Ann Lee' && document.querySelector('form.playing').innerText"
                                 ".indexOf('Playing as Ann Lee') >= 0"));
            RunScript(&s, "document.querySelector('form.playing button').click()");
            // The top list again, for a browser that is not signed in.
            QVERIFY(PageSays(&s, "location.pathname === '/app/stats.php' && "
                                 "document.readyState === 'complete' && "
                                 "document.querySelector('h1') !== null && "
                                 "document.querySelector('form.playing') === null"));
            QCOMPARE(ui::FromCp1251(p.session.PlayerName), QString("Ann Lee"));
            QTRY_VERIFY_WITH_TIMEOUT(!p.hasOnlineAccount(), PageTimeout);
            p.OrderlyExit();
            h.destroy();
        }
        Program& p = h.create();
        h.start();
        QVERIFY(ShowsSignInPage(p));
        // Past the time a page has to load: a loaded page has no limit.
        QTest::qWait(22000);
        QVERIFY(!p.accountCheckDone);
        QVERIFY(!p.box->isVisible());
        QCOMPARE(p.menu->accountView->left(), 0);
        QVERIFY(ShowsSignInPage(p));
    }

    // Signed in, "Playing as" the account; signed out on the top list in the
    // middle of a game: the menu names nobody, the lost word's Play Again
    // offers no upload and none goes out, and New Game asks for a name.
    void signOutEndsTheAccountInTheRunningGame() {
        Harness h;
        TempDir siteDir;
        SiteProcess site({"--db", (siteDir.path() / "site.sqlite").string()});
        WriteWords(h);
        h.build = WithSite(SiteUrl(site));
        Program& p = h.create();
        h.start();
        QVERIFY(ShowsSignInPage(p));
        CreateAccount(p, "Ann Lee");
        ExpectOnline(p, "Ann Lee");
        QVERIFY(WaitActive(p.menu));
        QTRY_VERIFY(p.menu->playingAsLabel->isVisible());
        QCOMPARE(p.menu->playingAsLabel->text(), QStringLiteral("Playing as Ann Lee"));
        Click(p.menu->newGameImage);
        QVERIFY(WaitActive(p.play));

        HighScoreScreen& s = *p.highScores;
        p.play->onHighScoreClicked();
        QVERIFY(WaitActive(&s));
        QTRY_VERIFY_WITH_TIMEOUT(s.toggleImage->isVisible(), PageTimeout);
        Click(s.toggleImage);
        QVERIFY(PageSays(&s, "document.querySelector('form.playing') !== null"));
        RunScript(&s, "document.querySelector('form.playing button').click()");
        QTRY_VERIFY_WITH_TIMEOUT(!p.hasOnlineAccount(), PageTimeout);
        QVERIFY(!p.menu->playingAsLabel->isVisibleTo(p.menu));
        Click(s.closeImage);
        QVERIFY(WaitActive(p.play));

        // The round is lost; the game keeps its name for the table.
        for (QChar c : QStringLiteral("bcdfgjkmnq") /* in none of the words */) {
            QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(p.play->keyCatcher, &press);
        }
        QVERIFY(WaitActive(p.end));
        Click(p.end->playAgainImage);
        QVERIFY(WaitActive(p.menu));
        QVERIFY(!p.box->isVisible());
        QVERIFY(p.box->uploadView->currentUrl().isEmpty());
        QVERIFY(!p.menu->playingAsLabel->isVisible());
        Click(p.menu->newGameImage);
        QVERIFY(p.menu->entryField->isVisible());
        QVERIFY(!p.play->isVisible());
        QVERIFY(!p.hasOnlineAccount());
    }

    void playWithoutAnAccount() {
        Harness h;
        TempDir siteDir;
        SiteProcess site({"--db", (siteDir.path() / "site.sqlite").string()});
        WriteWords(h);
        h.build = WithSite(SiteUrl(site));
        Program& p = h.create();
        h.start();
        QVERIFY(ShowsSignInPage(p));
        QVERIFY(PageSays(p.menu, "document.querySelector('a[href=\"/app/offline.php\"]')"
                                 ".innerText.indexOf('Play without an account') === 0"));
        RunScript(p.menu, "document.querySelector('a[href=\"/app/offline.php\"]').click()");
        ExpectOfflineWithoutNotice(p);
    }

    // A user page that yields no name: no account, so New Game asks for a
    // name instead of doing nothing. Here the addresses carry the site's own
    // front page (the rest of each is a query it does not read), whose ninth
    // line is too short to hold a name.
    void shortUserPageMeansOfflinePlay() {
        Harness h;
        TempDir siteDir;
        SiteProcess site({"--db", (siteDir.path() / "site.sqlite").string()});
        WriteWords(h);
        const QString base = SiteUrl(site) + "/?from=";
        h.build = WithSite(base);
        Program& p = h.create();
        h.start();
        QVERIFY(PageSays(p.menu, "location.pathname === '/' && document.readyState === 'complete' "
                                 "&& document.querySelector('h1').textContent === 'ZUNT'"));
        QVERIFY(!p.accountCheckDone);
        // A link of the page leads to the user address.
        EngineView(p.menu)->load(QUrl(base + "/app/user.php"));
        ExpectOfflineWithoutNotice(p);
    }

    // A play folder where nothing can be written: the pages keep their
    // cookies in memory, and signing in works as anywhere.
    void readOnlyPlayFolderSignsInInMemory() {
        if (!g_noNamespace.empty())
            QSKIP(g_noNamespace.c_str());
        zunt::testing::ReadOnlyFolder folder;
        QVERIFY2(folder.ok(), folder.error().c_str());
        TempDir siteDir;
        SiteProcess site({"--db", (siteDir.path() / "site.sqlite").string()});
        Harness h(InFolder{folder.path()});
        // No marker in line 10: the game runs without writing its settings.
        h.write("Options.ini", DefaultOptions("1", "1", "*", "no marker"));
        WriteWords(h);
        QVERIFY(folder.MakeReadOnly());
        h.build = WithSite(SiteUrl(site));
        Program& p = h.create();
        h.start();
        QVERIFY(ShowsSignInPage(p));
        CreateAccount(p, "Ann Lee");
        ExpectOnline(p, "Ann Lee");
        QVERIFY(!std::filesystem::exists(folder.path() / WebStoreFolder));
        QVERIFY(WaitActive(p.menu));
        Click(p.menu->newGameImage);
        QTRY_VERIFY_WITH_TIMEOUT(p.play->isVisible(), 15000);
    }
};

int main(int argc, char** argv) {
    // Before Qt starts any thread.
    g_noNamespace = zunt::testing::EnterOwnMountNamespace();
    QApplication app(argc, argv);
    AccountCheckTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "account_check_test.moc"
