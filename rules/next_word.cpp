// SPDX-License-Identifier: MIT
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

DrawResult DrawNextWord(std::vector<Bytes>& wordList, std::int32_t& remainingWords, int seed) {
    DrawResult result;
    // remainingWords never exceeds the list in a running game; a value outside
    // 1..size leaves nothing that can safely be drawn.
    if (remainingWords <= 0 || static_cast<std::size_t>(remainingWords) > wordList.size()) {
        result.Status = DrawStatus::GameOver;
        return result;
    }
    std::int32_t k = std::max(seed, 0);
    // Every retry turns one more line below remainingWords into a blank, so the
    // loop ends after at most remainingWords retries.
    for (;;) {
        while (k >= remainingWords) {
            if (k > 9) {
                k = FoldIndex(k);
            }
            if (k >= remainingWords && k < 10) {
                k = remainingWords - 1;
            }
        }
        // A blank line is one drawn before; the word below it is taken. Lines
        // blanked by retries can stand together, so all of them are passed.
        while (k >= 0 && wordList[static_cast<std::size_t>(k)] == DrawnLine) {
            --k;
        }
        if (k < 0) {
            // The walk stepped back past line 0; a word may still stand above
            // the seed's line.
            k = remainingWords - 1;
            while (k >= 0 && (wordList[static_cast<std::size_t>(k)] == DrawnLine ||
                              wordList[static_cast<std::size_t>(k)].empty())) {
                --k;
            }
            if (k < 0) {
                result.Status = DrawStatus::GameOver;
                return result;
            }
        }
        if (wordList[static_cast<std::size_t>(k)].size() > MaxWordLineDigits) {
            result.Status = DrawStatus::TooLong;
            result.Error = "Line " + std::to_string(k + 1) + " of the word list is too long";
            return result;
        }
        Bytes word;
        try {
            word = UnscrambleLine(wordList[static_cast<std::size_t>(k)]);
        } catch (const ConversionError& e) {
            result.Status = DrawStatus::ConversionError;
            result.Error = e.what();
            return result;
        }
        --remainingWords;
        auto& drawn = wordList[static_cast<std::size_t>(k)];
        auto& last = wordList[static_cast<std::size_t>(remainingWords)];
        if (&drawn != &last) {
            drawn = last;
        }
        last = DrawnLine;
        if (word.empty() || word == DrawnLine) {
            ++remainingWords;
            continue;
        }
        result.Status = DrawStatus::Ok;
        result.PendingWord = std::move(word);
        return result;
    }
}

} // namespace zunt
