// SPDX-License-Identifier: MIT
#pragma once
// The local high-score files: one scrambled entry line per finished game,
// appended in play order and ordered only in memory when the table is built.
#include "core/types.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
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

// The two system calls of an append that meet a full disk. Tests put in
// their own to cut a write short or fail the flush.
struct AppendCalls {
    std::function<ssize_t(int fd, const void* data, std::size_t size)> Write;
    std::function<int(int fd)> Datasync;
    static AppendCalls System();
};

// Appends the game to the file of the language, or nothing when no word was
// guessed. The file only ever holds whole lines: a file whose last line has
// no line break (cut off earlier) gets one first, and a write that is cut
// short or fails, or a flush that fails, takes the file back to its length
// before the append. Written means the line is on the disk.
AppendResult AppendHighScore(const std::filesystem::path& folder, Language language,
                             const GameSession& session, char decimalSeparator = '.',
                             const AppendCalls& calls = AppendCalls::System());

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
