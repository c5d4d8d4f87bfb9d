// SPDX-License-Identifier: MIT
// Building the high-score table from files of 10^4 to 10^6 entries, beside
// merely reading the same file with read(2) into a buffer kept across passes.
#include "core/line_scramble.h"
#include "rules/highscore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace zunt;

namespace {

// One folder per line count, filled once with games of varied points, words
// and names (some Cyrillic, some long enough to pass the 50 key bytes).
const fs::path& FolderWith(std::int64_t lines) {
    static std::map<std::int64_t, fs::path> folders;
    auto it = folders.find(lines);
    if (it != folders.end()) {
        return it->second;
    }
    const fs::path folder =
        fs::temp_directory_path() /
        ("zunt-bench-highscores-" + std::to_string(::getpid()) + "-" + std::to_string(lines));
    fs::create_directories(folder);
    std::mt19937 rng(42);
    std::ofstream out(folder / HighScoreFileName(Language::English), std::ios::binary);
    for (std::int64_t i = 0; i < lines; ++i) {
        GameSession s;
        s.GuessedWords = static_cast<float>(1 + rng() % 60);
        s.Points = s.GuessedWords * static_cast<float>(1 + rng() % 20);
        const int nameLength = 3 + static_cast<int>(rng() % 25);
        for (int j = 0; j < nameLength; ++j) {
            s.PlayerName += rng() % 2 ? static_cast<char>('a' + rng() % 26)
                                      : static_cast<char>(0xC0 + rng() % 64);
        }
        out << ScrambleLine(PlainEntryLine(s)) << "\r\n";
    }
    return folders.emplace(lines, folder).first->second;
}

void SetPerLine(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["per_line"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_LoadHighScores(benchmark::State& state) {
    const fs::path& folder = FolderWith(state.range(0));
    for (auto _ : state) {
        HighScoreTable t = LoadHighScores(folder, Language::English);
        if (t.Status != LoadStatus::Loaded || t.Entries.size() != HighScoreRows) {
            state.SkipWithError("table not built");
            break;
        }
        benchmark::DoNotOptimize(t);
    }
    SetPerLine(state);
}

void BM_LoadReadableHighScores(benchmark::State& state) {
    const fs::path& folder = FolderWith(state.range(0));
    for (auto _ : state) {
        HighScoreTable t = LoadReadableHighScores(folder, Language::English);
        if (t.Status != LoadStatus::Loaded || t.Entries.size() != HighScoreRows) {
            state.SkipWithError("table not built");
            break;
        }
        benchmark::DoNotOptimize(t);
    }
    SetPerLine(state);
}

// The yardstick: read(2) of the whole file into one buffer that is kept
// across passes, so that no pass pays for allocating or clearing it.
void BM_RawRead(benchmark::State& state) {
    const fs::path path = FolderWith(state.range(0)) / HighScoreFileName(Language::English);
    std::vector<char> buffer(fs::file_size(path) + 1);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::size_t total = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data() + total, buffer.size() - total);
            if (n <= 0)
                break;
            total += static_cast<std::size_t>(n);
        }
        ::close(fd);
        if (total + 1 != buffer.size()) {
            state.SkipWithError("short read");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    SetPerLine(state);
}

} // namespace

// Side by side in one run: the load, its tolerant variant and the yardstick.
BENCHMARK(BM_LoadHighScores)
    ->RangeMultiplier(10)
    ->Range(10'000, 1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadReadableHighScores)
    ->RangeMultiplier(10)
    ->Range(10'000, 1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    for (const std::int64_t n : {10'000, 100'000, 1'000'000}) {
        fs::remove_all(
            fs::temp_directory_path() /
                ("zunt-bench-highscores-" + std::to_string(::getpid()) + "-" + std::to_string(n)),
            ec);
    }
    return 0;
}
