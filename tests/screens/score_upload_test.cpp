// SPDX-License-Identifier: MIT
// The score upload through the message box's hidden web view, against the
// real zunt-site program on this machine.
#include "support/ui_harness.h"

#include <algorithm>

#include "screens/end_screen.h"
#include "screens/main_menu.h"
#include "screens/message_box.h"
#include "site/site_process.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"
#include "toolkit/text.h"
#include "toolkit/web_view.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdlib>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>

using namespace zunt;
using namespace zunt::test;
using zunt::site::testing::runSite;
using zunt::site::testing::SiteProcess;
using zunt::site::testing::TempDir;

namespace {

// A name that only arrives whole when every byte is percent-encoded:
// "Ана & Бо = 1?" in Windows-1251.
const Bytes Name = "\xC0\xED\xE0 & \xC1\xEE = 1?";

// Runs the script in the screen's page until it gives true, one run at a time.
bool PageSays(QWidget* screen, const QString& script, int ms = 40000) {
    auto yes = std::make_shared<bool>(false);
    auto asking = std::make_shared<bool>(false);
    QElapsedTimer time;
    time.start();
    while (!*yes && time.elapsed() < ms) {
        auto* view = screen->findChild<QWebEngineView*>("WebEngineView");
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

// The stored scores' "verified" marks, in the order of arrival.
std::string VerifiedMarks(const std::string& db) {
    sqlite3* c = nullptr;
    std::string marks;
    if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(c, "SELECT verified FROM scores ORDER BY id", -1, &stmt, nullptr);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            marks += sqlite3_column_int(stmt, 0) ? '1' : '0';
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(c);
    return marks;
}

} // namespace

class ScoreUploadTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::WebView::StartEngine(); }

    // "F4;PlayAgain" sends at once; an end-screen question with an online
    // account sends after the offer. Both end at "Done", and Close leaves.
    void uploadReachesTheSite_data() {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("yesPresses");
        QTest::addColumn<bool>("endsProgram");
        QTest::newRow("play again") << QByteArray("F4;PlayAgain") << 1 << false;
        QTest::newRow("offer of the new-game question") << QByteArray("NewGame") << 2 << false;
        QTest::newRow("offer of the quit question") << QByteArray("terminate4") << 2 << true;
    }
    void uploadReachesTheSite() {
        QFETCH(QByteArray, code);
        QFETCH(int, yesPresses);
        QFETCH(bool, endsProgram);
        TempDir dir;
        const std::string db = (dir.path() / "site.db").string();
        SiteProcess site({"--db", db});
        Harness h;
        h.build.siteBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(site.port());
        Program& p = h.create();
        p.session.PlayerName = Name;
        p.session.Points = 37;
        p.session.GuessedWords = 3;
        p.accountCheckDone = true;
        MessageBox& box = *p.box;
        p.end->showActive();
        QVERIFY(WaitActive(p.end));
        box.RaiseMessageBox("send?", code.toStdString(), p.end, 150, 150, {p.end}, RaisedByEnd);
        QVERIFY(WaitActive(&box));
        for (int i = 0; i < yesPresses; ++i)
            QTest::keyClick(box.keyCatcher, Qt::Key_Return);
        QCOMPARE(box.text(), Bytes("Please wait..."));
        QVERIFY(!box.yesImage->isVisible());
        QVERIFY(!box.noImage->isVisible());
        QCOMPARE(box.state(), MessageBoxState::Uploading);
        QTRY_COMPARE_WITH_TIMEOUT(box.text(), Bytes("Done"), 30000);
        QVERIFY(box.closeImage->isVisible());
        QCOMPARE(box.state(), MessageBoxState::UploadDone);

        const auto dump = runSite({"--dump-scores", "--db", db});
        QCOMPARE(dump.exitCode, 0);
        QCOMPARE(dump.out, "37\t3\t" + Name + "\n");

        QTest::keyClick(box.keyCatcher, Qt::Key_Return);
        // The game goes into the high-score file once, whichever way it left.
        const std::string scores = h.read("Class1.zunt").value_or("");
        QCOMPARE(std::count(scores.begin(), scores.end(), '\n'), 1);
        if (endsProgram) {
            QCOMPARE(h.endCode, std::optional<int>(0));
            return;
        }
        QTRY_VERIFY(!box.isVisible());
        QTRY_VERIFY(p.menu->isVisible());
        QVERIFY(!p.end->isVisible());
        QVERIFY(p.end->isEnabled());
    }

    // The page of an upload sleeps once it is done; the next upload still
    // reaches the site, and waking the old page sends nothing again.
    void nextUploadAfterThePageSleptIsSentOnce() {
        TempDir dir;
        const std::string db = (dir.path() / "site.db").string();
        SiteProcess site({"--db", db});
        Harness h;
        h.build.siteBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(site.port());
        Program& p = h.create();
        p.session.PlayerName = "Bo";
        p.session.GuessedWords = 1;
        MessageBox& box = *p.box;
        p.end->showActive();
        QVERIFY(WaitActive(p.end));
        for (int points : {5, 9}) {
            p.session.Points = static_cast<float>(points);
            box.RaiseMessageBox("send?", "F4;PlayAgain", p.end, 150, 150, {p.end}, RaisedByEnd);
            QVERIFY(WaitActive(&box));
            QTest::keyClick(box.keyCatcher, Qt::Key_Return);
            QTRY_COMPARE_WITH_TIMEOUT(box.text(), Bytes("Done"), 30000);
            auto* page = box.uploadView->carrier()->findChild<QWebEngineView*>()->page();
            QTRY_COMPARE_WITH_TIMEOUT(page->lifecycleState(),
                                      QWebEnginePage::LifecycleState::Discarded, 20000);
            QTest::keyClick(box.keyCatcher, Qt::Key_Escape);
            QTRY_VERIFY(!box.isVisible());
            p.end->setEnabled(true);
            p.end->showActive();
            QVERIFY(WaitActive(p.end));
        }
        const auto dump = runSite({"--dump-scores", "--db", db});
        QCOMPARE(dump.out, Bytes("5\t1\tBo\n9\t1\tBo\n"));
    }

    // A player who signed in on the menu's sign-in page uploads a verified
    // score: the game's upload is a navigation of its own view, which carries
    // the session (a Strict cookie) and no other site's marks.
    void signedInUploadIsVerified() {
        TempDir dir;
        const std::string db = (dir.path() / "site.db").string();
        SiteProcess site({"--db", db});
        Harness h;
        h.build.siteBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(site.port());
        Program& p = h.create();
        h.start();
        QVERIFY(PageSays(p.menu, "location.pathname === '/app/login.php' && "
                                 "document.readyState === 'complete' && "
                                 "document.getElementById('register-name') !== null"));
        p.menu->findChild<QWebEngineView*>("WebEngineView")
            ->page()
            ->runJavaScript("document.getElementById('register-name').value = 'Bo';"
                            "document.getElementById('register-password').value = 'secret12';"
                            "document.getElementById('register-password2').value = 'secret12';"
                            "document.getElementById('register-name').form.submit();");
        QTRY_VERIFY_WITH_TIMEOUT(p.accountCheckDone, 40000);
        QCOMPARE(p.session.PlayerName, Bytes("Bo"));
        QVERIFY(p.hasOnlineAccount());
        p.session.Points = 12;
        p.session.GuessedWords = 2;
        MessageBox& box = *p.box;
        p.end->showActive();
        QVERIFY(WaitActive(p.end));
        box.RaiseMessageBox("send?", "F4;PlayAgain", p.end, 150, 150, {p.end}, RaisedByEnd);
        QVERIFY(WaitActive(&box));
        QTest::keyClick(box.keyCatcher, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(box.text(), Bytes("Done"), 30000);
        QCOMPARE(runSite({"--dump-scores", "--db", db}).out, Bytes("12\t2\tBo\n"));
        QCOMPARE(VerifiedMarks(db), std::string("1"));
    }

    // Nothing answers: the box still ends at "Done", and Close leaves.
    void unreachableSiteStillEndsWithDone() {
        Harness h;
        h.build.siteBaseUrl = QStringLiteral("http://127.0.0.1:1");
        Program& p = h.create();
        p.session.PlayerName = "Bo";
        MessageBox& box = *p.box;
        p.end->showActive();
        QVERIFY(WaitActive(p.end));
        box.RaiseMessageBox("send?", "F4;PlayAgain", p.end, 150, 150, {p.end}, RaisedByEnd);
        QVERIFY(WaitActive(&box));
        QTest::keyClick(box.keyCatcher, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(box.text(), Bytes("Done"), 30000);
        QTest::keyClick(box.keyCatcher, Qt::Key_Escape);
        QTRY_VERIFY(!box.isVisible());
        QVERIFY(p.end->isEnabled());
    }
};

int main(int argc, char** argv) {
    // The web engine refuses to run as root inside its sandbox.
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ScoreUploadTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "score_upload_test.moc"
