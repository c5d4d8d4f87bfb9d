// SPDX-License-Identifier: MIT
#pragma once
// The zunt-words tool: turns plain word lists into the scrambled files the game
// reads, turns scrambled word lists and high-score files back into plain text,
// and checks that a scrambled word list holds only playable words.
#include "core/types.h"

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace zunt::words {

// The shortest and the longest word a list may hold, in characters.
inline constexpr std::size_t MinWordLength = 4;
inline constexpr std::size_t MaxWordLength = 19;

// A line that could not be converted; line is 1-based.
class LineError : public std::runtime_error {
public:
    LineError(std::size_t line, const std::string& what) : std::runtime_error(what), line_(line) {}
    std::size_t line() const { return line_; }

private:
    std::size_t line_;
};

// UTF-8 text, one line a word -> scrambled Windows-1251 lines, each ended by
// CR LF. A byte order mark at the start is skipped. Throws LineError.
Bytes EncodeLines(const std::string& utf8Text);

struct LineProblem {
    std::size_t Line = 0; // 1-based; 0 for the file as a whole
    std::string Reason;
};

// Scrambled lines (word list or high-score file) -> UTF-8 lines, each ended by
// LF. A line that is not pairs of hexadecimal digits, holds a plain byte
// without a character (0x98) or a plain line break (it could not be told
// apart from two lines) is left out of the text and listed in Problems.
struct DecodedLines {
    std::string Text;
    std::vector<LineProblem> Problems;
};
DecodedLines DecodeReadableLines(const Bytes& scrambledText);

// The same, all or nothing: throws LineError for the first bad line.
std::string DecodeLines(const Bytes& scrambledText);

// Every line of a scrambled word list that a round could not use: not
// hexadecimal, of odd length, longer than 38 digits, empty, fewer than 4 or
// more than 19 characters, or holding a character other than a letter of the
// language, a blank or a hyphen. A list without lines is a problem too.
std::vector<LineProblem> CheckList(const Bytes& scrambledText, Language language);

// The command line (without the program name). Returns the exit status:
// 0 success, 1 conversion failure (decode still prints every readable line
// and names each bad one) or problems found by check, 2 usage error
// or unreadable/unwritable file.
int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err);

} // namespace zunt::words
