// SPDX-License-Identifier: MIT
// Opens the high-score screen from the main menu on a file of N lines, as a
// player does, and times the click to the painted table: the moment the last
// cell of the table has been painted. Beside it, in the same run, the bare
// load of the same file. Usage: score_screen_bench [LINES] [RUNS]
#include "support/ui_harness.h"

#include "rules/highscore.h"
#include "screens/high_score_screen.h"
#include "screens/main_menu.h"
#include "toolkit/picture_image.h"

#include <QElapsedTimer>
#include <QLabel>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace zunt;
using namespace zunt::test;

namespace {

// Games of varied points, words and names (some Cyrillic, some long enough
// to pass the 50 key bytes), as the file benchmark makes them.
std::string Lines(long count) {
    std::mt19937 rng(42);
    std::string text;
    for (long i = 0; i < count; ++i) {
        GameSession s;
        s.GuessedWords = static_cast<float>(1 + rng() % 60);
        s.Points = s.GuessedWords * static_cast<float>(1 + rng() % 20);
        const int nameLength = 3 + static_cast<int>(rng() % 25);
        for (int j = 0; j < nameLength; ++j)
            s.PlayerName += rng() % 2 ? static_cast<char>('a' + rng() % 26)
                                      : static_cast<char>(0xC0 + rng() % 64);
        text += ScrambleLine(PlainEntryLine(s)) + "\r\n";
    }
    return text;
}

// Notes when a watched widget is painted.
class PaintWatch : public QObject {
public:
    QWidget* target = nullptr;
    bool painted = false;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == target && e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const long lines = argc > 1 ? std::atol(argv[1]) : 1'000'000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 15;

    Harness h;
    h.write("Class1.zunt", Lines(lines));
    Program& p = h.create();
    h.start();
    if (!WaitActive(p.menu)) {
        std::fprintf(stderr, "the main menu did not become active\n");
        return 1;
    }
    HighScoreScreen& s = *p.highScores;
    PaintWatch watch;
    app.installEventFilter(&watch);

    std::vector<double> open, load;
    for (int k = 0; k < runs; ++k) {
        QElapsedTimer t;
        watch.painted = false;
        watch.target = nullptr;
        t.start();
        Click(p.menu->highScoreImage);
        if (s.rowLabels.size() != HighScoreRows) {
            std::fprintf(stderr, "no table\n");
            return 1;
        }
        watch.target = s.rowLabels.back().coefficient;
        while (!watch.painted && t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        open.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        if (!WaitActive(&s))
            std::fprintf(stderr, "the screen did not become active\n");
        s.onCloseClicked();
        if (!WaitActive(p.menu))
            p.menu->bringToFront();
        WaitActive(p.menu);

        t.start();
        const HighScoreTable table = LoadReadableHighScores(h.path(), Language::English);
        load.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        if (table.Entries.size() != HighScoreRows)
            return 1;
    }
    std::printf("%ld lines, %d runs\n", lines, runs);
    std::printf("click to painted table: median %.1f ms, best %.1f ms\n", Median(open),
                *std::min_element(open.begin(), open.end()));
    std::printf("LoadReadableHighScores: median %.1f ms, best %.1f ms\n", Median(load),
                *std::min_element(load.begin(), load.end()));
    return 0;
}
