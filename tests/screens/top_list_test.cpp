// SPDX-License-Identifier: MIT
// The high-score screen's online top list in the web engine: the toggle
// against the real site program on this machine, and against a port where
// nothing listens.
#include "support/ui_harness.h"

#include "screens/about_screen.h"
#include "screens/high_score_screen.h"
#include "screens/main_menu.h"
#include "site/site_process.h"
#include "toolkit/image_list.h"
#include "toolkit/picture_image.h"
#include "toolkit/web_view.h"

#include <QSignalSpy>
#include <QTcpServer>

using namespace zunt;
using namespace zunt::test;
using zunt::site::testing::SiteProcess;
using zunt::site::testing::TempDir;

namespace {

bool Shows(const ui::PictureImage* image, int frame) {
    return image->hasPicture() &&
           image->picture().toImage() == ui::ImageList::Get("ScoreButtons").frame(frame).toImage();
}

// A port of this machine where nothing listens.
int ClosedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

constexpr int PageTimeout = 30000;

} // namespace

class TopListTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::WebView::StartEngine(); }

    // A page that loads: the toggle appears, slides the list over the table
    // and back, and every activation returns to the local table.
    void toggleOverALoadedPage() {
        TempDir dir;
        SiteProcess site({"--db", (dir.path() / "site.db").string()});
        Harness h;
        h.build.siteBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(site.port());
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.menu));
        HighScoreScreen& s = *p.highScores;
        Click(p.menu->highScoreImage);
        QVERIFY(WaitActive(&s));
        QTRY_VERIFY_WITH_TIMEOUT(s.toggleImage->isVisible(), PageTimeout);
        QCOMPARE(s.topListView->currentUrl(), h.build.siteBaseUrl + "/app/stats.php");
        QVERIFY(s.topListAvailable());
        QVERIFY(Shows(s.toggleImage, 15)); // View Online
        QCOMPARE(s.topListView->left(), 500);
        QCOMPARE(s.topListView->area()->geometry(), QRect(500, 26, 466, 440));

        Click(s.toggleImage);
        QCOMPARE(s.toggleState(), 1);
        QCOMPARE(s.topListView->left(), 0);
        QVERIFY(Shows(s.toggleImage, 13)); // View Offline, pointer over
        QVERIFY(!s.resetImage->isVisible());

        Click(s.toggleImage);
        QCOMPARE(s.toggleState(), 0);
        QCOMPARE(s.topListView->left(), 500);
        QVERIFY(Shows(s.toggleImage, 16)); // View Online, pointer over
        QVERIFY(s.resetImage->isVisible());

        // The list in front; the player opens the about screen and comes back.
        Click(s.toggleImage);
        QCOMPARE(s.topListView->left(), 0);
        Click(p.menu->aboutImage);
        QVERIFY(WaitActive(p.about));
        Click(p.menu->highScoreImage); // brings the open screen to the front
        QVERIFY(WaitActive(&s));
        QCOMPARE(s.toggleState(), 0);
        QCOMPARE(s.topListView->left(), 500);
        QVERIFY(s.resetImage->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(s.toggleImage->isVisible(), PageTimeout);
    }

    // A page that cannot be loaded: the toggle stays hidden and does nothing.
    void noToggleWithoutThePage() {
        Harness h;
        h.build.siteBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(ClosedPort());
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.menu));
        HighScoreScreen& s = *p.highScores;
        QSignalSpy failed(s.topListView, &ui::WebView::navigateError);
        QSignalSpy completed(s.topListView, &ui::WebView::documentComplete);
        Click(p.menu->highScoreImage);
        QVERIFY(WaitActive(&s));
        // The activation's load fails: its error comes with its completion.
        QTRY_VERIFY_WITH_TIMEOUT(!s.topListAvailable(), PageTimeout);
        QVERIFY(failed.count() > 0 && completed.count() >= failed.count());
        QVERIFY(!s.toggleImage->isVisible());
        s.onToggleClicked();
        QCOMPARE(s.toggleState(), 0);
        QCOMPARE(s.topListView->left(), 500);
        QVERIFY(s.resetImage->isVisible());
    }
};

QTEST_MAIN(TopListTest)
#include "top_list_test.moc"
