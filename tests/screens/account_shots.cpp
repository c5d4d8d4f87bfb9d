// SPDX-License-Identifier: MIT
// Photographs the account pages as the player meets them, with ImageMagick's
// import: the sign-in page over the main menu (710 x 512), the page of play
// without an account in the same place, and the online top list of a
// signed-in player with the line naming them (466 x 440).
#include "support/ui_harness.h"

#include "screens/high_score_screen.h"
#include "screens/main_menu.h"
#include "site/site_process.h"
#include "toolkit/picture_image.h"
#include "toolkit/web_view.h"

#include <QProcess>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <sqlite3.h>

using namespace zunt;
using namespace zunt::test;
using zunt::site::testing::SiteProcess;
using zunt::site::testing::TempDir;

namespace {

// Runs the whole program once in each language against one local site process and saves three
// pictures a run. Pages drives the screens, Loaded holds it back until the wanted page is there,
// and Shot then crops the window out of the screen. The folder in out is shared by the pictures,
// so main sets it before the first one is taken.
QString out;

void Shot(QWidget* w, const QString& name) {
    QTest::qWait(1500);
    // The crop is measured on the root window, so w must be a top-level window, whose x and y are
    // screen positions: 710 x 512 at (100, 50) gives "710x512+100+50". Whatever covers the window
    // is photographed with it.
    const QString geometry =
        QStringLiteral("%1x%2+%3+%4").arg(w->width()).arg(w->height()).arg(w->x()).arg(w->y());
    QProcess::execute("import", {"-window", "root", "-crop", geometry, out + "/" + name + ".png"});
}

void Run(QWidget* screen, const QString& script) {
    // The view must already exist, so a Loaded call goes first. The script runs asynchronously;
    // its effect has to be waited for separately.
    screen->findChild<QWebEngineView*>("WebEngineView")->page()->runJavaScript(script);
}

// Waits until the screen's page has been read to its end at the path.
void Loaded(QWidget* screen, const QString& path) {
    // The page answers asynchronously, perhaps after the time-out has ended this function, so the
    // callback shares ownership of the flag.
    auto yes = std::make_shared<bool>(false);
    (void)QTest::qWaitFor(
        [&] {
            // The view is looked up on every try because it may not exist at first. Path and state
            // are both asked: the page being left can still be complete, and the new one has its
            // path before it is fully read.
            if (auto* v = screen->findChild<QWebEngineView*>("WebEngineView"))
                v->page()->runJavaScript("location.pathname === '" + path +
                                             "' && document.readyState === 'complete'",
                                         [yes](const QVariant& r) { *yes = r.toBool(); });
            QTest::qWait(100);
            return *yes;
        },
        30000);
    if (!*yes)
        qWarning("no page at %s", qPrintable(path));
}

// Verified scores, so that the top list has rows (the site reads them at its start).
void FillScores(const std::string& db) {
    sqlite3* h = nullptr;
    sqlite3_open(db.c_str(), &h);
    const char* names[] = {"Lee", "Ola", "Maximilian Alexander", "x", "Quinn", "Rae", "Ivan"};
    int points = 210;
    for (const char* n : names) {
        const std::string sql = "INSERT INTO scores (name, points, words, received, verified) "
                                "VALUES (CAST('" +
                                std::string(n) + "' AS BLOB), " + std::to_string(points) + ", " +
                                std::to_string(points / 14) + ", 1766275200, 1)";
        // Seven rows go in, from 210 points down to 72 in steps of 23; the words are a
        // whole-number division, so 187 points give 13.
        sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr);
        points -= 23;
    }
    sqlite3_close(h);
}

void Pages(const char* language, const QString& siteUrl) {
    const QString tag = QString::fromLatin1(language[0] == '1' ? "en" : "bg");
    Harness h(DefaultOptions(language));
    // The address has to be in the build settings before create() makes the program from them.
    h.build.siteBaseUrl = siteUrl;
    Program& p = h.create();
    h.start();
    WaitActive(p.menu);
    Loaded(p.menu, "/app/login.php");
    Shot(p.menu, "account-signin-" + tag);
    p.menu->accountView->navigate(siteUrl + "/app/offline.php?look");
    // The pathname leaves out the query, so "?look" is not part of the path waited for.
    Loaded(p.menu, "/app/offline.php");
    Shot(p.menu, "account-offline-" + tag);
    p.menu->accountView->navigate(siteUrl + "/app/login.php");
    Loaded(p.menu, "/app/login.php");
    // The language tag in the name keeps the two registrations apart, since both runs use the same
    // database.
    Run(p.menu, QString("document.getElementById('register-name').value = 'Maximilian %1';"
                        "document.getElementById('register-password').value = 'secret12';"
                        "document.getElementById('register-password2').value = 'secret12';"
                        "document.getElementById('register-name').form.submit();")
                    .arg(tag));
    (void)QTest::qWaitFor([&] { return p.accountCheckDone; }, 20000);
    WaitActive(p.menu);
    p.menu->onHighScoreClicked();
    WaitActive(p.highScores);
    (void)QTest::qWaitFor([&] { return p.highScores->toggleImage->isVisible(); }, 20000);
    // The toggle is used only once its image has appeared; after it the screen's view is expected
    // at the statistics page.
    p.highScores->onToggleClicked();
    Loaded(p.highScores, "/app/stats.php");
    Shot(p.highScores, "account-toplist-" + tag);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::LoadBundledFonts();
    out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    ui::WebView::StartEngine();
    TempDir dir;
    const std::string db = (dir.path() / "site.db").string();
    // This first run leaves a database with its tables, which FillScores needs because it only
    // inserts. The site is stopped before the rows go in and started anew to read them.
    SiteProcess({"--db", db}).stop();
    FillScores(db);
    SiteProcess site({"--db", db});
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(site.port());
    Pages("1", url);
    Pages("2", url);
    return 0;
}
