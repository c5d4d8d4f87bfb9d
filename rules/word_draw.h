// SPDX-License-Identifier: MIT
#pragma once
// The word list of a new game against the computer: loading it, drawing the
// first word by the time of day, and the checks of the main menu's entry field.
#include "core/types.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zunt {

// "Words1.zunt" (English) or "Words2.zunt" (Bulgarian).
const char* WordListFileName(Language language);

// Plain words of a list have at most 19 characters: 38 hexadecimal digits.
inline constexpr std::size_t MaxWordLineDigits = 38;

// Day of the month + hour + minute + second + millisecond: 1..1171.
std::int32_t FirstWordSeed(const UtcTime& now);

// The line a seed i selects in a list of n lines: while i is not a line
// number, i is folded to its digit sum, and once it has a single digit the
// last line is taken. -1 for an empty list.
std::int32_t FirstWordIndex(std::int32_t seed, std::int32_t n);

enum class FirstWordStatus {
    Ok,
    Missing,   // the list file does not exist (or cannot be read)
    EmptyList, // the file holds no line
    BadLine,   // the drawn line is empty, too long or not hexadecimal text
};

struct FirstWordDraw {
    FirstWordStatus Status = FirstWordStatus::Missing;
    // All lines of the file, the drawn one made empty. When Status is not Ok
    // the lines are as read (empty when Missing).
    std::vector<Bytes> WordList;
    Bytes PendingWord;               // the unscrambled word; empty unless Ok
    std::int32_t RemainingWords = 0; // lines - 1 when Ok, else 0
    std::int32_t Index = -1;         // the drawn line
    std::string Error;               // what is wrong with the drawn line (BadLine)
};

// Loads the list of the language from folder and draws the first word.
// Never throws for the content of the file.
FirstWordDraw DrawFirstWord(const std::filesystem::path& folder, Language language,
                            const UtcTime& now);

// Whether a player name holds "$^$", the separator of the high-score lines.
bool ContainsDelimiter(const Bytes& name);

struct SecretWordCheck {
    bool Ok = true;
    // When Ok: the word to play. Bulgarian: lower-case Cyrillic letters turned
    // into capitals; English: as typed. When not Ok: the text with the changes
    // made up to the failing character.
    Bytes Word;
    std::int32_t FailIndex = -1; // the first character outside the alphabet
};

// The alphabet check of the second player's word: English A-Z (a-z taken as
// capitals), Bulgarian the 30 capitals of the keyboard (а-я taken as
// capitals), and in both the blank and the hyphen.
SecretWordCheck CheckSecretWord(const Bytes& text, Language language);

} // namespace zunt
