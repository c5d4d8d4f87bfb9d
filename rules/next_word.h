// SPDX-License-Identifier: MIT
#pragma once
// Scoring of a won word and the draw of the next word of a game against the
// computer.
#include "core/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zunt {

// Points of a won word: base - mistakes, base = 20 - elapsed/30 (truncated)
// and never below 10.
int RoundPoints(int elapsedSeconds, int mistakes);

// Day of the month + hour + minute + second (no milliseconds): 4..172.
int NextWordSeed(const UtcTime& now);

enum class DrawStatus {
    Ok,              // PendingWord holds the next word
    GameOver,        // no word can be drawn: the list is used up
    ConversionError, // the drawn line is not hexadecimal text
    TooLong,         // the drawn line has more than 38 digits: the list is damaged
};

struct DrawResult {
    DrawStatus Status = DrawStatus::GameOver;
    Bytes PendingWord;
    std::string Error; // the conversion error's text
};

// The line the draws leave behind in the word list.
inline constexpr const char* DrawnLine = " ";

// Draws the next word from the first remainingWords lines of wordList, moves
// the last of those lines into the drawn one and blanks it, and lowers
// remainingWords. Lines that hold no word (empty or blank after unscrambling)
// are dropped the same way and the draw is retried. When the walk down from
// the seed's line finds only drawn lines, the highest line below
// remainingWords that is not drawn yet is taken, so the game is over only
// when no line below remainingWords is left. A line of more than 38 digits is
// refused (TooLong) and, like a line that is not hexadecimal text, leaves
// wordList and remainingWords as they were. Never reads outside wordList and
// always ends.
DrawResult DrawNextWord(std::vector<Bytes>& wordList, std::int32_t& remainingWords, int seed);

} // namespace zunt
