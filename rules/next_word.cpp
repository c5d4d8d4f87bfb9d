#include "rules/next_word.h"

#include "core/line_scramble.h"
#include "core/number_text.h"
#include "rules/word_draw.h"

#include <algorithm>

namespace zunt {

int RoundPoints(int elapsedSeconds, int mistakes) {
    const int base = elapsedSeconds >= 330 ? 10 : std::max(10, 20 - elapsedSeconds / 30);
    return base - mistakes;
}

int NextWordSeed(const UtcTime& now) {
    return now.Day + now.Hour + now.Minute + now.Second;
}

DrawResult DrawNextWord(std::vector<Bytes>& WordList, std::int32_t& RemainingWords, int seed) {
    DrawResult result;
    // RemainingWords never exceeds the list in a running game; a value outside
    // 1..size leaves nothing that can safely be drawn.
    if (RemainingWords <= 0 || static_cast<std::size_t>(RemainingWords) > WordList.size()) {
        result.Status = DrawStatus::GameOver;
        return result;
    }
    std::int32_t k = std::max(seed, 0);
    // Every retry turns one more line below RemainingWords into a blank, so the
    // loop ends after at most RemainingWords retries.
    for (;;) {
        while (k >= RemainingWords) {
            if (k > 9) {
                k = FoldIndex(k);
            }
            if (k >= RemainingWords && k < 10) {
                k = RemainingWords - 1;
            }
        }
        // A blank line is one drawn before; the word below it is taken. Lines
        // blanked by retries can stand together, so all of them are passed.
        while (k >= 0 && WordList[static_cast<std::size_t>(k)] == DrawnLine) {
            --k;
        }
        if (k < 0) {
            // The walk stepped back past line 0; a word may still stand above
            // the seed's line.
            k = RemainingWords - 1;
            while (k >= 0 && (WordList[static_cast<std::size_t>(k)] == DrawnLine ||
                              WordList[static_cast<std::size_t>(k)].empty())) {
                --k;
            }
            if (k < 0) {
                result.Status = DrawStatus::GameOver;
                return result;
            }
        }
        if (WordList[static_cast<std::size_t>(k)].size() > MaxWordLineDigits) {
            result.Status = DrawStatus::TooLong;
            result.Error = "Line " + std::to_string(k + 1) + " of the word list is too long";
            return result;
        }
        Bytes word;
        try {
            word = UnscrambleLine(WordList[static_cast<std::size_t>(k)]);
        } catch (const ConversionError& e) {
            result.Status = DrawStatus::ConversionError;
            result.Error = e.what();
            return result;
        }
        --RemainingWords;
        auto& drawn = WordList[static_cast<std::size_t>(k)];
        auto& last = WordList[static_cast<std::size_t>(RemainingWords)];
        if (&drawn != &last) {
            drawn = last;
        }
        last = DrawnLine;
        if (word.empty() || word == DrawnLine) {
            ++RemainingWords;
            continue;
        }
        result.Status = DrawStatus::Ok;
        result.PendingWord = std::move(word);
        return result;
    }
}

} // namespace zunt
