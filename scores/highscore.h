#pragma once
// The local high-score files: one scrambled entry line per finished game,
// appended in play order and ordered only in memory when the table is built.
#include "core/types.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace zunt {

// One plain entry line taken apart; the texts stay exactly as in the line.
struct HighScoreEntry {
    Bytes CoefficientText;
    Bytes PointsText;
    Bytes WordsText;
    Bytes Name;

    bool operator==(const HighScoreEntry&) const = default;
};

// How many entries the table shows.
inline constexpr std::size_t HighScoreRows = 15;

// "Class1.zunt" (English) or "Class2.zunt" (Bulgarian).
const char* HighScoreFileName(Language language);

// coefficient "$^$" points "^*^" words "$^$" name, numbers with zero prefix.
Bytes PlainEntryLine(const GameSession& session, char decimalSeparator = '.');

// Splits a plain line at the first "$^$", the next "^*^" and the next "$^$";
// the name runs to the end of the line and may hold the separators itself.
HighScoreEntry SplitEntry(const Bytes& plain);

// A coefficient text as the table shows it: rounded to the four decimals the
// coefficient was computed with (the rest of its 15 digits is the error of a
// 32-bit value), trailing zeros of the fraction dropped, the zero prefix
// kept: 08.33329963684082 -> 08.3333, 15.3999996185303 -> 15.4. A text that
// is not digits with at most one decimal separator stays as it is.
Bytes ShownCoefficient(const Bytes& text);

enum class AppendStatus { Skipped, Written, Failed };

struct AppendResult {
    AppendStatus Status = AppendStatus::Skipped;
    std::string Error; // for the player when Status is Failed
};

// Appends the game to the file of the language, or nothing when no word was
// guessed. The scrambled line and its CR LF go to the file in one write.
AppendResult AppendHighScore(const std::filesystem::path& folder, Language language,
                             const GameSession& session, char decimalSeparator = '.');

enum class LoadStatus {
    Missing,         // the file does not exist
    Loaded,          // Entries hold the best 15 (or fewer) of the readable lines
    ConversionError, // a line is not hexadecimal text; nothing is built
    ReadError,       // the file exists but cannot be read
};

struct HighScoreTable {
    LoadStatus Status = LoadStatus::Missing;
    bool Present = false;
    std::size_t LineCount = 0;           // every line of the file, damaged ones included
    std::size_t DamagedLines = 0;        // lines left out by LoadReadableHighScores
    std::vector<HighScoreEntry> Entries; // best first
    std::string Error;                   // for the player on ConversionError/ReadError
};

// Reads every line of the language's file, orders the plain lines descending
// by their unsigned bytes (a proper prefix being the lesser) and splits the
// first 15.
HighScoreTable LoadHighScores(const std::filesystem::path& folder, Language language);

// The same, but a damaged line (a pair that is not hexadecimal, an odd number
// of digits, as a line torn off in the middle of a write leaves it) does not
// stop the load: it is counted in DamagedLines and left out of the order, and
// the table is built from the readable lines.
HighScoreTable LoadReadableHighScores(const std::filesystem::path& folder, Language language);

// Deletes the language's file if it exists; the other language's stays.
// Returns false only when an existing file could not be deleted.
bool EraseHighScores(const std::filesystem::path& folder, Language language);

} // namespace zunt
