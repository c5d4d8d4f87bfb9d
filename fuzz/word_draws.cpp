// SPDX-License-Identifier: MIT
// The first and the next-word draws over a list of words, blank and empty
// lines, lines that are not hexadecimal text and lines that are too long.
// Properties: no line is drawn twice, every draw takes a word of the list,
// each draw lowers the count by one, the game ends after at most as many
// draws as there are lines, and it ends as complete only when every word of
// the undrawn part has been drawn.
#include "check.h"
#include "core/line_scramble.h"
#include "rules/next_word.h"
#include "rules/word_draw.h"
#include "scratch_folder.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <fuzzer/FuzzedDataProvider.h>
#include <set>

using namespace zunt;

namespace {

// A word of its own for line i: letters that spell the number.
Bytes WordOf(std::size_t i) {
    Bytes w = "W";
    do {
        w += static_cast<char>('A' + i % 26);
        i /= 26;
    } while (i > 0);
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(1, 80);
    std::vector<Bytes> lines;
    std::set<Bytes> words;
    for (std::size_t i = 0; i < n; ++i) {
        switch (in.ConsumeIntegralInRange<int>(0, 9)) {
        case 0:
            lines.push_back("");
            break;
        case 1:
            lines.push_back(" "); // a line drawn before, as it stands in memory
            break;
        case 2:
            lines.push_back(ScrambleLine(" "));
            break;
        case 3:
            lines.push_back(in.ConsumeBool() ? "ZZ" : "0");
            break;
        case 4:
            lines.push_back(ScrambleLine(WordOf(i) + Bytes(19, 'X')));
            break;
        default:
            lines.push_back(ScrambleLine(WordOf(i)));
            words.insert(WordOf(i));
        }
    }
    UtcTime now;
    now.Day = in.ConsumeIntegralInRange(1, 31);
    now.Hour = in.ConsumeIntegralInRange(0, 23);
    now.Minute = in.ConsumeIntegralInRange(0, 59);
    now.Second = in.ConsumeIntegralInRange(0, 59);
    now.Millisecond = in.ConsumeIntegralInRange(0, 999);

    const std::filesystem::path& folder = fuzz::ScratchFolder();
    {
        std::ofstream f(folder / WordListFileName(Language::English), std::ios::binary);
        for (const Bytes& l : lines)
            f << l << "\r\n";
    }
    FirstWordDraw first = DrawFirstWord(folder, Language::English, now);
    FUZZ_CHECK(first.Index >= 0 && static_cast<std::size_t>(first.Index) < n);
    if (first.Status != FirstWordStatus::Ok)
        return 0;
    // The first draw takes a line that holds a single blank as it is.
    if (first.PendingWord == " ")
        return 0;
    FUZZ_CHECK(words.count(first.PendingWord) == 1);
    FUZZ_CHECK(first.RemainingWords == static_cast<std::int32_t>(n) - 1);

    std::vector<Bytes>& list = first.WordList;
    std::int32_t remaining = first.RemainingWords;
    // The words the rest of the game can draw: those below the count.
    std::set<Bytes> left;
    for (std::int32_t k = 0; k < remaining; ++k)
        for (const Bytes& w : words)
            if (list[static_cast<std::size_t>(k)] == ScrambleLine(w))
                left.insert(w);
    std::set<Bytes> drawn = {first.PendingWord};
    for (std::size_t draws = 0;; ++draws) {
        FUZZ_CHECK(draws <= n);
        const int seed = in.ConsumeIntegralInRange(4, 172);
        const std::int32_t before = remaining;
        const DrawResult r = DrawNextWord(list, remaining, seed);
        FUZZ_CHECK(list.size() == n);
        if (r.Status != DrawStatus::Ok) {
            FUZZ_CHECK(remaining == before);
            if (r.Status == DrawStatus::GameOver)
                FUZZ_CHECK(left.empty());
            return 0;
        }
        FUZZ_CHECK(remaining == before - 1);
        FUZZ_CHECK(left.erase(r.PendingWord) == 1);
        FUZZ_CHECK(drawn.insert(r.PendingWord).second);
    }
}
