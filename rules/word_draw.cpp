// SPDX-License-Identifier: MIT
#include "rules/word_draw.h"

#include "core/cp1251.h"
#include "core/file_io.h"
#include "core/line_scramble.h"
#include "core/number_text.h"

namespace zunt {

// Draws the first word of a game from a list file and checks a word typed by a player.
// DrawFirstWord loads the language's file, turns the time into a line number through FirstWordSeed
// and FirstWordIndex, then unscrambles that line. Its outcome is told by Status, with Error worded
// for a bad line. CheckSecretWord and ContainsDelimiter work on entered text and share no state
// with the draw.
const char* WordListFileName(Language language) {
    return language == Language::Bulgarian ? "Words2.zunt" : "Words1.zunt";
}

std::int32_t FirstWordSeed(const UtcTime& now) {
    return now.Day + now.Hour + now.Minute + now.Second + now.Millisecond;
}

std::int32_t FirstWordIndex(std::int32_t seed, std::int32_t n) {
    if (n <= 0) {
        return -1;
    }
    std::int32_t i = seed;
    while (i >= n) {
        if (i > 9) {
            i = FoldIndex(i);
        }
        // A single digit is its own digit sum, so folding alone would loop forever in a short
        // list. With n = 5, seed 27 folds to 9 and becomes 4, the last line; seed 857 folds to 20,
        // then to 2.
        if (i >= n && i < 10) {
            i = n - 1;
        }
    }
    return i;
}

FirstWordDraw DrawFirstWord(const std::filesystem::path& folder, Language language,
                            const UtcTime& now) {
    FirstWordDraw draw;
    const std::optional<Bytes> text = ReadWholeFile(folder / WordListFileName(language));
    if (!text) {
        draw.Status = FirstWordStatus::Missing;
        return draw;
    }
    draw.WordList = SplitLines(*text);
    const auto n = static_cast<std::int32_t>(draw.WordList.size());
    if (n == 0) {
        draw.Status = FirstWordStatus::EmptyList;
        return draw;
    }
    const std::int32_t i = FirstWordIndex(FirstWordSeed(now), n);
    draw.Index = i;
    const Bytes& line = draw.WordList[static_cast<std::size_t>(i)];
    // Set ahead of the checks so that each early return below carries it; Ok replaces it once the
    // word is unscrambled.
    draw.Status = FirstWordStatus::BadLine;
    if (line.empty()) {
        draw.Error = "Line " + std::to_string(i + 1) + " of the word list is empty";
        return draw;
    }
    if (line.size() > MaxWordLineDigits) {
        draw.Error = "Line " + std::to_string(i + 1) + " of the word list is too long";
        return draw;
    }
    try {
        draw.PendingWord = UnscrambleLine(line);
    } catch (const ConversionError& e) {
        draw.Error = e.what();
        return draw;
    }
    draw.Status = FirstWordStatus::Ok;
    // Emptied, not erased, so the other lines keep their indices.
    draw.WordList[static_cast<std::size_t>(i)].clear();
    draw.RemainingWords = n - 1;
    return draw;
}

bool ContainsDelimiter(const Bytes& name) {
    return name.find("$^$") != Bytes::npos;
}

SecretWordCheck CheckSecretWord(const Bytes& text, Language language) {
    SecretWordCheck check;
    check.Word = text;
    for (std::size_t k = 0; k < text.size(); ++k) {
        auto c = static_cast<std::uint8_t>(text[k]);
        bool allowed = false;
        if (language == Language::Bulgarian) {
            if (c >= 0xE0) {
                c = static_cast<std::uint8_t>(c - 0x20);
                check.Word[k] = static_cast<char>(c);
            }
            allowed = cp1251::IsBulgarianCapital(c);
        } else {
            if (c >= 'a' && c <= 'z') {
                // The capital is used for the test alone; check.Word keeps the letter as typed,
                // and StartRound upper-cases it later.
                c = static_cast<std::uint8_t>(c - 0x20);
            }
            allowed = c >= 'A' && c <= 'Z';
        }
        if (!allowed && c != ' ' && c != '-') {
            check.Ok = false;
            check.FailIndex = static_cast<std::int32_t>(k);
            return check;
        }
    }
    return check;
}

} // namespace zunt
