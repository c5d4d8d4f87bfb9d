// SPDX-License-Identifier: MIT
#include "tools/words_tool.h"

#include "core/cp1251.h"
#include "core/file_io.h"
#include "core/line_scramble.h"
#include "tools/cp1251_unicode.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>

namespace zunt::words {
namespace {

// Runs the command line that encodes, decodes and checks scrambled word lists. Run reads the
// arguments, takes the whole input into memory and passes it to EncodeLines, DecodeReadableLines
// or CheckList, which split it into lines and number them from 1. A line must pass HexProblem
// before it is unscrambled, and a failed conversion travels as a LineError with its line number.
// EncodeLines gives up at the first bad line, while decode and check go on and report the others
// too. Run turns the outcome into messages and an exit status.
constexpr std::size_t MaxHexDigits = 2 * MaxWordLength;

const char* const Usage =
    "Usage: zunt-words COMMAND [OPTIONS] [FILE]\n"
    "\n"
    "Commands:\n"
    "  encode [-o OUTPUT] [FILE]    plain UTF-8 lines (one word a line) -> scrambled\n"
    "                               Windows-1251 lines ended by CR LF\n"
    "  decode [-o OUTPUT] [FILE]    scrambled lines of a word list or a high-score\n"
    "                               file -> plain UTF-8 lines ended by LF\n"
    "  check --lang en|bg [--as NAME] FILE\n"
    "                               lists every line of a scrambled word list that a\n"
    "                               round cannot use, as FILE:LINE: reason (NAME in\n"
    "                               place of FILE when given); exits 1 when there is any\n"
    "  --help                       this text\n"
    "  --version                    the version of zunt it belongs to\n"
    "\n"
    "FILE is read from standard input when missing or \"-\"; the result goes to\n"
    "standard output unless -o names a file.\n"
    "Exit status: 0 success, 1 bad input or a bad list, 2 usage or file error.\n";

std::string HexByte(std::uint8_t b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", b);
    return buf;
}

// A byte as the player would read it, with its code.
std::string Shown(std::uint8_t b) {
    const auto c = cp1251::ToUnicode(b);
    // Control characters would be invisible or upset the terminal, so they are shown by code
    // alone, as is a byte without a character. 0xC6 is shown as 'Ж' (0xC6).
    if (c && *c >= 0x20 && *c != 0x7F && !(*c >= 0x80 && *c < 0xA0))
        return "'" + cp1251::Utf8Of(*c) + "' (" + HexByte(b) + ")";
    return HexByte(b);
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool InAlphabet(std::uint8_t b, Language language) {
    if (b == ' ' || b == '-')
        return true;
    // Letters are judged by their upper-case form, so both cases pass.
    const std::uint8_t upper = cp1251::ToUpper(b);
    if (language == Language::English)
        return upper >= 'A' && upper <= 'Z';
    return cp1251::IsBulgarianCapital(upper);
}

// The reason a scrambled line is not pairs of hexadecimal digits, if it is not.
std::optional<std::string> HexProblem(const Bytes& line) {
    // Digits are checked before the length, so "4G1" is reported for the G at column 2 and not for
    // its odd length.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!IsHexDigit(line[i]))
            return "not hexadecimal: " + Shown(static_cast<std::uint8_t>(line[i])) + " at column " +
                   std::to_string(i + 1);
    }
    if (line.size() % 2 != 0)
        return "odd number of hex digits (" + std::to_string(line.size()) + ")";
    // An empty line passes too, its length being even; CheckList tests for that case itself.
    return std::nullopt;
}

Bytes Unscramble(const Bytes& line, std::size_t number) {
    if (auto problem = HexProblem(line))
        throw LineError(number, *problem);
    // A ConversionError is passed on as a LineError, so callers have one type to catch and the
    // line number is kept.
    try {
        return UnscrambleLine(line);
    } catch (const ConversionError& e) {
        throw LineError(number, e.what());
    }
}

// Stream buffer iterators skip no white space, so blanks and line ends arrive as they are.
std::string ReadAll(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Command must be set before ParseOptions runs, as it decides which options are allowed.
// HaveInput, not an empty Input, tells that no file was named.
struct Options {
    std::string Command;
    std::string Output;
    std::string Input;
    std::string Lang;
    std::string ShownName;
    bool HaveInput = false;
};

// Parses the arguments after the command; an empty string means success.
std::string ParseOptions(const std::vector<std::string>& args, Options& o) {
    // args[0] is the command itself.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "-o" || a == "--output") && o.Command != "check") {
            if (i + 1 >= args.size())
                return "option " + a + " needs a file name";
            // The next argument is taken as the value whatever it looks like, even with a leading
            // hyphen. When an option is repeated, the last value wins.
            o.Output = args[++i];
        } else if (a == "--lang" && o.Command == "check") {
            if (i + 1 >= args.size())
                return "option --lang needs en or bg";
            o.Lang = args[++i];
        } else if (a == "--as" && o.Command == "check") {
            if (i + 1 >= args.size())
                return "option --as needs a name";
            // This name appears only in messages; the file opened is still Input.
            o.ShownName = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            // An option that belongs to another command also ends here, such as -o with check. A
            // lone "-" is one character long and passes on as the input name.
            return "unknown option " + a + " for " + o.Command;
        } else if (o.HaveInput) {
            return "more than one input file";
        } else {
            o.Input = a;
            o.HaveInput = true;
        }
    }
    return {};
}

} // namespace

Bytes EncodeLines(const std::string& utf8Text) {
    std::string text = utf8Text;
    // Searching backwards from position 0 can match only at the start. Left in, the mark would be
    // read as U+FEFF, which has no Windows-1251 form, and the first line would fail.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    Bytes out;
    const auto lines = SplitLines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        Bytes plain;
        try {
            plain = cp1251::FromUtf8(lines[n]);
        } catch (const cp1251::EncodingError& e) {
            // The column counts UTF-8 bytes, not letters: after one Cyrillic letter the next
            // character is at column 3.
            throw LineError(n + 1,
                            std::string(e.what()) + " at column " + std::to_string(e.column()));
        }
        out += ScrambleLine(plain);
        out += "\r\n";
    }
    return out;
}

namespace {

// One scrambled line as UTF-8 text; throws LineError.
std::string DecodeLine(const Bytes& line, std::size_t number) {
    const Bytes plain = Unscramble(line, number);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // SplitLines saw only the scrambled text, so a break hidden in the digits shows up only
        // now.
        if (plain[i] == '\r' || plain[i] == '\n')
            throw LineError(number, "the plain line holds a line break at character " +
                                        std::to_string(i + 1));
    }
    try {
        return cp1251::ToUtf8(plain);
    } catch (const cp1251::EncodingError& e) {
        // Here the position is a character count, since a plain Windows-1251 line has one byte for
        // each character.
        throw LineError(number,
                        std::string(e.what()) + " at character " + std::to_string(e.column()));
    }
}

} // namespace

DecodedLines DecodeReadableLines(const Bytes& scrambledText) {
    DecodedLines decoded;
    const auto lines = SplitLines(scrambledText);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        try {
            // DecodeLine throws before anything is appended, so a bad line leaves no blank line
            // behind. The lines after it therefore move up in Text, while Problems keeps the
            // input's numbers.
            decoded.Text += DecodeLine(lines[n], n + 1);
            decoded.Text += '\n';
        } catch (const LineError& e) {
            decoded.Problems.push_back({e.line(), e.what()});
        }
    }
    return decoded;
}

// No LineError is caught here, so the caller gets either a line for every input line or no text at
// all.
std::string DecodeLines(const Bytes& scrambledText) {
    std::string out;
    const auto lines = SplitLines(scrambledText);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        out += DecodeLine(lines[n], n + 1);
        out += '\n';
    }
    return out;
}

std::vector<LineProblem> CheckList(const Bytes& scrambledText, Language language) {
    std::vector<LineProblem> problems;
    const auto lines = SplitLines(scrambledText);
    if (lines.empty()) {
        problems.push_back({0, "the list holds no words"});
        return problems;
    }
    const char* const alphabet =
        language == Language::English ? "the English alphabet" : "the Bulgarian alphabet";
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const Bytes& line = lines[n];
        const std::size_t number = n + 1;
        // Tested on its own because HexProblem finds no fault in an empty line.
        if (line.empty()) {
            problems.push_back({number, "empty line"});
            continue;
        }
        if (auto problem = HexProblem(line)) {
            problems.push_back({number, *problem});
            continue;
        }
        // Only a non-empty line of hexadecimal pairs gets this far.
        const Bytes plain = UnscrambleLine(line);
        // The limit is 2 * 19 = 38 digits: 38 pass, 39 were already refused as odd, and 40 are
        // reported. A wrong length does not end the checks, so the same line can also be listed
        // for a character below.
        if (line.size() > MaxHexDigits)
            problems.push_back({number, "more than " + std::to_string(MaxHexDigits) +
                                            " hex digits (" + std::to_string(line.size()) +
                                            "), a word of " + std::to_string(plain.size()) +
                                            " characters"});
        else if (plain.size() < MinWordLength)
            problems.push_back({number, "fewer than " + std::to_string(MinWordLength) +
                                            " characters (" + std::to_string(plain.size()) + ")"});
        for (std::size_t i = 0; i < plain.size(); ++i) {
            const auto b = static_cast<std::uint8_t>(plain[i]);
            if (!InAlphabet(b, language)) {
                problems.push_back({number, "character " + std::to_string(i + 1) + ", " + Shown(b) +
                                                ", is outside " + alphabet +
                                                " (letters, blank, hyphen)"});
                // Only the first foreign character of a line is reported.
                break;
            }
        }
    }
    return problems;
}

// The arguments are checked in full before any input is read, so a usage error neither waits for
// standard input nor touches an output file.
int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
    if (args.empty()) {
        err << "zunt-words: no command given\n\n" << Usage;
        return 2;
    }
    Options o;
    o.Command = args[0];
    if (o.Command == "--help" || o.Command == "-h" || o.Command == "help") {
        out << Usage;
        return 0;
    }
    if (o.Command == "--version") {
        out << "zunt-words " << ZUNT_VERSION << "\n";
        return 0;
    }
    if (o.Command != "encode" && o.Command != "decode" && o.Command != "check") {
        err << "zunt-words: unknown command '" << o.Command << "'\n\n" << Usage;
        return 2;
    }
    if (const std::string bad = ParseOptions(args, o); !bad.empty()) {
        err << "zunt-words " << o.Command << ": " << bad << "\n";
        return 2;
    }
    // The starting value matters to no command but check, which sets it from --lang or stops.
    Language language = Language::English;
    if (o.Command == "check") {
        if (o.Lang == "en")
            language = Language::English;
        else if (o.Lang == "bg")
            language = Language::Bulgarian;
        else {
            err << "zunt-words check: --lang en or --lang bg is required\n";
            return 2;
        }
        // Unlike encode and decode, check does not read standard input, even when --as gives a
        // name.
        if (!o.HaveInput || o.Input == "-") {
            err << "zunt-words check: name the list file to check\n";
            return 2;
        }
    }

    const bool fromStdin = !o.HaveInput || o.Input == "-";
    const std::string inputName = !o.ShownName.empty() ? o.ShownName
                                  : fromStdin          ? std::string("<stdin>")
                                                       : o.Input;
    std::string input;
    if (fromStdin) {
        input = ReadAll(in);
    } else {
        auto content = ReadWholeFile(o.Input);
        if (!content) {
            err << "zunt-words " << o.Command << ": cannot read " << o.Input << "\n";
            return 2;
        }
        input = std::move(*content);
    }

    if (o.Command == "check") {
        const auto problems = CheckList(input, language);
        for (const auto& p : problems) {
            out << inputName;
            if (p.Line > 0)
                out << ':' << p.Line;
            out << ": " << p.Reason << '\n';
        }
        out.flush();
        return problems.empty() ? 0 : 1;
    }

    std::string result;
    int status = 0;
    if (o.Command == "decode") {
        // Every readable line is kept; each bad one is named.
        DecodedLines decoded = DecodeReadableLines(input);
        // Problems go to the error stream, so they do not mix with decoded text on standard
        // output.
        for (const auto& p : decoded.Problems)
            err << "zunt-words decode: " << inputName << ':' << p.Line << ": " << p.Reason << "\n";
        // The status is kept for later instead of returned, because the readable lines must still
        // be written. A failed write replaces it with 2.
        if (!decoded.Problems.empty())
            status = 1;
        result = std::move(decoded.Text);
    } else {
        try {
            result = EncodeLines(input);
        } catch (const LineError& e) {
            err << "zunt-words " << o.Command << ": " << inputName << ':' << e.line() << ": "
                << e.what() << "\n";
            // Returning here, before any output is opened, leaves an existing output file as it
            // was.
            return 1;
        }
    }
    if (o.Output.empty() || o.Output == "-") {
        out << result;
        // Buffered output may fail only when it is flushed, so the stream is tested afterwards.
        out.flush();
        if (!out) {
            err << "zunt-words " << o.Command << ": cannot write the output\n";
            return 2;
        }
        return status;
    }
    // The input is wholly in memory and converted by now, so OUTPUT may name the same file as
    // FILE.
    const auto written = WriteFileAtomically(o.Output, result);
    if (!written.Ok) {
        err << "zunt-words " << o.Command << ": cannot write " << o.Output << ": " << written.Error
            << "\n";
        return 2;
    }
    return status;
}

} // namespace zunt::words
