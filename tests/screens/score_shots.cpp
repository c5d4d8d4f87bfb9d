// SPDX-License-Identifier: MIT
// Puts the high-score screen into typical states in both languages and
// photographs it with ImageMagick's import after each one: full, short and
// empty tables, the online list over the table, the notice of unreadable
// lines.
#include "support/ui_harness.h"

#include "rules/highscore.h"
#include "rules/upload_url.h"
#include "screens/high_score_screen.h"
#include "screens/main_menu.h"
#include "screens/message_box.h"
#include "site/site_process.h"
#include "toolkit/picture_image.h"
#include "toolkit/web_view.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>

using namespace zunt;
using namespace zunt::test;
using zunt::site::testing::SiteProcess;
using zunt::site::testing::TempDir;

namespace {

// Set once at the start of main, before the first Shot reads it as the target directory.
QString out;

// Crops the root window to the widget's rectangle, so another window lying over it appears in the
// picture too. A widget of 800 by 600 at 100, 50 gives "800x600+100+50".
void Shot(QWidget* w, const char* name) {
    // Runs the event loop so that pending paints reach the screen before the grab, which blocks
    // until import exits.
    QTest::qWait(400);
    const QString geometry =
        QStringLiteral("%1x%2+%3+%4").arg(w->width()).arg(w->height()).arg(w->x()).arg(w->y());
    QProcess::execute("import", {"-window", "root", "-crop", geometry, out + "/" + name + ".png"});
}

// Names are Windows-1251 bytes. Order matters, since Fill takes the games from the front: a count
// of 3 gives Ann, Bo and the first Cyrillic name.
const std::vector<GameSession> Games = {
    {"Ann", 25, 3},
    {"Bo", 30, 3},
    {"\xC2\xE5\xF0\xE0 \xCF\xE5\xF2\xF0\xEE\xE2\xE0", 19, 2}, // Вера Петрова
    {"Maximilian Alexander von Long-Name", 150, 15},
    {"x", 100, 6},
    {"\xC8\xE2\xE0\xED", 62, 4}, // Иван
    {"Zed", 7, 1},
    {"Quinn", 88, 7},
    {"Ola", 133, 9},
    {"\xC4\xE8\xEC\xE8\xF2\xFA\xF0", 41, 3}, // Димитър
    {"Pat", 18, 2},
    {"Lee", 201, 14},
    {"Mo", 9, 1},
    {"Kim", 55, 6},
    {"Rae", 77, 5},
    {"Sam", 12, 3},
    {"", 20, 1},
};

// A count above the list's size stops at its end, and 0 appends nothing.
void Fill(Harness& h, Language l, std::size_t count) {
    for (std::size_t i = 0; i < count && i < Games.size(); ++i)
        AppendHighScore(h.path(), l, Games[i]);
}

void Table(const char* language, std::size_t games, const char* name,
           const std::string& extra = {}) {
    Harness h(DefaultOptions(language));
    const Language l = language[0] == '2' ? Language::Bulgarian : Language::English;
    Fill(h, l, games);
    // The extra lines go in behind the good rows, before the program is created. The message box
    // is then the window to wait for, not the table.
    if (!extra.empty()) {
        const auto text = h.read(HighScoreFileName(l)).value_or("");
        h.write(HighScoreFileName(l), text + extra);
    }
    Program& p = h.create();
    h.start();
    WaitActive(p.menu);
    p.menu->onHighScoreClicked();
    WaitActive(extra.empty() ? static_cast<QWidget*>(p.highScores) : p.box);
    Shot(extra.empty() ? static_cast<QWidget*>(p.highScores) : p.box, name);
    if (!extra.empty()) {
        const QRect both = p.highScores->geometry();
        // Taken with the box still open, so one call leaves two files, such as
        // score-bg-damaged.png and score-bg-damaged-screen.png.
        Shot(p.highScores, (std::string(name) + "-screen").c_str());
        (void)both;
    }
}

void Online(const char* language, const char* name, int port) {
    Harness h(DefaultOptions(language));
    h.build.siteBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const Language l = language[0] == '2' ? Language::Bulgarian : Language::English;
    // Five local games against the 17 that main uploads let the two lists be told apart.
    Fill(h, l, 5);
    Program& p = h.create();
    h.start();
    WaitActive(p.menu);
    p.menu->onHighScoreClicked();
    WaitActive(p.highScores);
    (void)QTest::qWaitFor([&] { return p.highScores->toggleImage->isVisible(); }, 20000);
    // Taken before the click, so this picture has the toggle on offer and the later one its
    // result.
    Shot(p.highScores, (std::string(name) + "-toggle").c_str());
    p.highScores->onToggleClicked();
    QTest::qWait(1500);
    Shot(p.highScores, name);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    Table("1", 3, "score-en-three");
    Table("1", Games.size(), "score-en-full");
    Table("2", Games.size(), "score-bg-full");
    Table("2", 0, "score-bg-empty");
    Table("1", 0, "score-en-empty");
    Table("2", 4, "score-bg-damaged", "4G7A\r\n12345\r\n");

    ui::WebView::StartEngine();
    // Declared before the site process and so destroyed after it, which keeps the database's
    // directory in place while that object lives.
    TempDir dir;
    SiteProcess site({"--db", (dir.path() / "site.db").string()});
    QNetworkAccessManager net;
    const std::string base = "http://127.0.0.1:" + std::to_string(site.port());
    // Each upload is waited for, up to 5 seconds, before the next starts. Both Online calls then
    // share this one filled site.
    for (const GameSession& g : Games) {
        QNetworkReply* reply = net.get(QNetworkRequest(QUrl(QString::fromStdString(
            UploadUrl(base, BuildSettings::Defaults().uploadKey.toStdString(), g)))));
        (void)QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000);
        reply->deleteLater();
    }
    Online("1", "score-en-online", site.port());
    Online("2", "score-bg-online", site.port());
    return 0;
}
