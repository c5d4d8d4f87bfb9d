// SPDX-License-Identifier: MIT
// Drives the built zunt-words program the way the build and a developer do.
#include "core/line_scramble.h"
#include "tools/cp1251_unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR LF as it stands, which the tests compare byte for byte. A file that cannot
// be opened reads as an empty string, so a test that must tell missing from empty has to check for
// the file itself.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces any earlier content. The stream is closed on return, so a program started afterwards
// sees all the bytes.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Makes one shell word in which nothing is expanded. A single quote cannot stand inside single
// quotes, so it closes the word, adds an escaped quote and opens it again: don't becomes
// 'don'\''t'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

struct RunResult {
    // Stays -1 when there is no normal exit, a value no exit status can have.
    int status = -1;
    std::string out;
    std::string err;
};

class WordsTool : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "zunt-words-test-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and
        // tmpl holds the real name only after the call. A directory for each test keeps tests that
        // run at the same time apart.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Path(const std::string& name) const { return dir_ / name; }

    fs::path Write(const std::string& name, const std::string& bytes) const {
        WriteFile(Path(name), bytes);
        return Path(name);
    }

    // Runs the tool with the arguments and the given standard input.
    RunResult Run(const std::vector<std::string>& args, const std::string& input = {}) const {
        // Standard input is always a file, empty by default, so a tool that reads it meets the end
        // at once and does not wait on a terminal. The names stdin, stdout and stderr in dir_ are
        // taken by Run and overwritten on each call.
        WriteFile(Path("stdin"), input);
        std::string cmd = Quote(ZUNT_WORDS_TOOL);
        for (const auto& a : args)
            cmd += " " + Quote(a);
        cmd += " <" + Quote(Path("stdin").string()) + " >" + Quote(Path("stdout").string()) +
               " 2>" + Quote(Path("stderr").string());
        const int raw = std::system(cmd.c_str());
        RunResult r;
        // std::system returns a wait status, not the exit code, so the code has to be unpacked
        // before it can be compared with 0, 1 or 2.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = ReadFile(Path("stdout"));
        r.err = ReadFile(Path("stderr"));
        return r;
    }

    // A scrambled list file, one plain UTF-8 line a word.
    fs::path ScrambledList(const std::string& name, const std::vector<std::string>& lines) const {
        std::string text;
        // Lines are written as given; callers scramble them beforehand. That lets a case put in
        // broken hexadecimal or an empty line.
        for (const auto& l : lines)
            text += l + "\r\n";
        return Write(name, text);
    }

    // The text goes to code page bytes first, since the scrambling works on those. Text that
    // FromUtf8 refuses cannot pass through here, so tests that need a byte such as 0x98 call
    // ScrambleLine directly.
    static std::string Scrambled(const std::string& utf8) {
        return zunt::ScrambleLine(zunt::cp1251::FromUtf8(utf8));
    }

    fs::path dir_;
};

TEST_F(WordsTool, ShippedListsDecodeBackToTheirSources) {
    const struct {
        const char* list;
        const char* source;
    } lists[] = {{"Words1.zunt", "en.txt"}, {"Words2.zunt", "bg.txt"}};
    for (const auto& l : lists) {
        const fs::path list = fs::path(ZUNT_PLAY_DIR) / l.list;
        ASSERT_TRUE(fs::exists(list)) << list;
        const auto r = Run({"decode", list.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        // The comparison is made inside EXPECT_TRUE so that a mismatch prints the short message
        // and not both whole lists.
        EXPECT_TRUE(r.out == ReadFile(fs::path(ZUNT_WORDS_SOURCE_DIR) / l.source))
            << l.list << " does not decode to " << l.source;
        // The language is the first two letters of the source's file name, "en.txt" giving "en",
        // so those names must keep that form.
        const std::string lang = std::string(l.source).substr(0, 2);
        const auto c = Run({"check", "--lang", lang, list.string()});
        EXPECT_EQ(c.status, 0) << c.out;
    }
}

TEST_F(WordsTool, SourceListsHoldEachWordOnceInLowerCase) {
    for (const char* source : {"en.txt", "bg.txt"}) {
        const std::string text = ReadFile(fs::path(ZUNT_WORDS_SOURCE_DIR) / source);
        ASSERT_FALSE(text.empty()) << source;
        EXPECT_EQ(text.find('\r'), std::string::npos) << source << " has CR line ends";
        // decode ends each word with a line feed, so a source without a final one could not equal
        // the decoded list.
        EXPECT_EQ(text.back(), '\n') << source;
        std::set<std::string> seen;
        std::istringstream in(text);
        std::string word;
        int number = 0;
        while (std::getline(in, word)) {
            ++number;
            const zunt::Bytes bytes = zunt::cp1251::FromUtf8(word);
            // The bytes are taken as unsigned; as a signed char, a Cyrillic letter would be
            // negative and miss the range below. In the code page the capitals А to Я run from
            // 0xC0 to 0xDF.
            for (unsigned char b : bytes) {
                EXPECT_FALSE((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF))
                    << source << ":" << number << " " << word << " is not in lower case";
            }
            EXPECT_FALSE(word.front() == ' ' || word.back() == ' ' ||
                         word.find("  ") != std::string::npos)
                << source << ":" << number << " stray blank in '" << word << "'";
            // insert reports false in second when the set already holds the word.
            EXPECT_TRUE(seen.insert(word).second)
                << source << ":" << number << " " << word << " appears twice";
        }
    }
}

TEST_F(WordsTool, EncodeAndDecodeRoundTripCyrillic) {
    const std::string plain = "котка\nice cream\nЩЪРКЕЛ-юя\nт-шърт\n";
    const auto enc = Run({"encode"}, plain);
    ASSERT_EQ(enc.status, 0) << enc.err;
    // Windows-1251 bytes, scrambled, upper-case hex, CR LF after every line.
    EXPECT_EQ(enc.out.substr(0, 12), zunt::ScrambleLine("\xEA\xEE\xF2\xEA\xE0") + "\r\n");
    EXPECT_EQ(enc.out.find_first_of("abcdef"), std::string::npos);
    // The four words have 5, 9, 9 and 6 bytes in the code page, each written as two hex digits,
    // and each line adds CR LF: 58 + 8 = 66.
    EXPECT_EQ(enc.out.size(), 2 * (5 + 9 + 9 + 6) + 4 * 2);

    const fs::path file = Write("list.zunt", enc.out);
    const auto dec = Run({"decode", file.string()});
    ASSERT_EQ(dec.status, 0) << dec.err;
    EXPECT_EQ(dec.out, plain);

    // The same through -o, and from a CR LF source.
    std::string crlf = "котка\r\nice cream\r\nЩЪРКЕЛ-юя\r\nт-шърт\r\n";
    // The CR of the source must be dropped as part of the line end. Kept, it would be scrambled as
    // one more byte of each word and the output would differ from the first run.
    const auto enc2 = Run({"encode", "-o", Path("out.zunt").string(), Write("src", crlf)});
    ASSERT_EQ(enc2.status, 0) << enc2.err;
    EXPECT_TRUE(enc2.out.empty());
    EXPECT_EQ(ReadFile(Path("out.zunt")), enc.out);
}

TEST_F(WordsTool, DecodeAcceptsLowerCaseHexAndAnyLineEnd) {
    std::string lower = Scrambled("мечка");
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Three line ends in one input: a line feed, a lone CR and none at all after the last word.
    // The output has a line feed after each word regardless.
    const std::string text = lower + "\n" + Scrambled("wolf") + "\r" + Scrambled("lion");
    const auto r = Run({"decode"}, text);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "мечка\nwolf\nlion\n");
}

TEST_F(WordsTool, HighScoreLineWithSeparatorsAndCyrillicNameDecodes) {
    // A name long enough to run past the fifty key bytes, with signs the
    // code page holds beside the letters.
    const std::string names[] = {"Ива", "Петър Стоянов-Иванов № 1 «€»"};
    std::string file;
    std::string expected;
    for (const auto& name : names) {
        // The part before the name is 30 bytes, so the lines come to 33 and 58 bytes, one on each
        // side of the fifty key bytes.
        const std::string plain = "08.33329963684082$^$25^*^03$^$" + name;
        file += Scrambled(plain) + "\r\n";
        expected += plain + "\n";
    }
    const auto r = Run({"decode", Write("Class2.zunt", file).string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
}

// A bad line among good ones: every readable line is still printed, the bad
// one is named by its number, and the exit status says something was wrong.
TEST_F(WordsTool, DecodeNamesTheLineItCannotRead) {
    const struct {
        const char* name;
        std::string line;
    } cases[] = {
        {"not hexadecimal", "41GG"},
        {"odd length", Scrambled("bear") + "0"},
        {"undefined byte", zunt::ScrambleLine("ab\x98")},
        {"line break inside", zunt::ScrambleLine("ab\ncd")},
    };
    for (const auto& c : cases) {
        // The bad line stands between good ones, and the last has no line end. The expected
        // "good\nfine\n" thus shows that decoding goes on after the error and that the bad line
        // leaves no blank line in its place.
        const std::string text = Scrambled("good") + "\r\n" + c.line + "\r\n" + Scrambled("fine");
        const auto r = Run({"decode"}, text);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.out, "good\nfine\n") << c.name;
        EXPECT_NE(r.err.find("<stdin>:2:"), std::string::npos) << c.name << ": " << r.err;
    }
    // Each bad line is reported, also into an output file.
    const auto list = Write("list", "41GG\r\n" + Scrambled("good") + "\r\n0\r\n");
    const auto r = Run({"decode", "-o", Path("plain").string(), list.string()});
    EXPECT_EQ(r.status, 1);
    // Unlike a refused encode, a decode with errors still writes its output file, holding the
    // readable lines.
    EXPECT_EQ(ReadFile(Path("plain")), "good\n");
    EXPECT_NE(r.err.find(list.string() + ":1:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(list.string() + ":3:"), std::string::npos) << r.err;
}

TEST_F(WordsTool, CheckNamesEachBadLineByNumber) {
    const std::string latinO = "o";
    // The UTF-8 bytes of Cyrillic с, which looks the same as Latin c. Spelled as bytes, and named
    // like latinO, it cannot be mistaken for the other letter in the cases below.
    const std::string cyrillicEs = "\xD1\x81";
    // The upper limit counts hex digits and the lower one characters: 20 letters make 40 digits,
    // over 38, while лък has 6 digits but only 3 letters. Positions count characters from 1, so
    // the apostrophe in don't is character 4, and r2d2 is reported for its first digit only.
    const struct {
        const char* name;
        const char* lang;
        std::string line;
        const char* reason; // a piece of the reported reason
    } cases[] = {
        {"bad hex", "en", "4Z3B5C6D", "not hexadecimal"},
        {"odd length", "en", Scrambled("bear").substr(1), "odd"},
        {"too long", "en", Scrambled("abcdefghijklmnopqrst"), "more than 38"},
        {"too short", "bg", Scrambled("лък"), "fewer than 4"},
        {"empty line", "en", "", "empty"},
        {"Latin in bg", "bg", Scrambled("к" + latinO + "тка"), "character 2"},
        {"Ы in bg", "bg", Scrambled("рЫба"), "character 2"},
        {"Э in bg", "bg", Scrambled("ЭХО-КО"), "character 1"},
        {"digit in en", "en", Scrambled("r2d2 robot"), "character 2"},
        {"Cyrillic in en", "en", Scrambled(cyrillicEs + "amel"), "character 1"},
        {"punctuation in en", "en", Scrambled("don't"), "character 4"},
    };
    for (const auto& c : cases) {
        const bool en = std::string(c.lang) == "en";
        const fs::path file =
            ScrambledList("list.zunt", {Scrambled(en ? "wolf" : "кит-акула"), c.line,
                                        Scrambled(en ? "ice cream" : "бяла мечка")});
        const auto r = Run({"check", "--lang", c.lang, file.string()});
        EXPECT_EQ(r.status, 1) << c.name;
        const std::string prefix = file.string() + ":2: ";
        // rfind with position 0 looks only at the start of the text, so this asks whether the
        // output begins with the prefix. With the count of one line below, it shows that the good
        // neighbours drew no report.
        EXPECT_EQ(r.out.rfind(prefix, 0), 0u) << c.name << ": " << r.out;
        EXPECT_NE(r.out.find(c.reason), std::string::npos) << c.name << ": " << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.name << ": " << r.out;
    }
}

TEST_F(WordsTool, CheckAcceptsBothCasesAndTheLengthLimits) {
    // The shortest word, вода, has 4 characters and the longest, кутия с инструменти, has 19,
    // which is 38 hex digits: both limits are themselves allowed. The English list below tests the
    // same two lengths.
    const fs::path bg = ScrambledList("bg.zunt", {Scrambled("ЮЖЕН ВЯТЪР"), Scrambled("щъркел-ь"),
                                                  Scrambled("ябълка"), Scrambled("вода"),
                                                  Scrambled("кутия с инструменти")});
    const auto rb = Run({"check", "--lang", "bg", bg.string()});
    EXPECT_EQ(rb.status, 0) << rb.out;
    EXPECT_TRUE(rb.out.empty());

    const fs::path en = ScrambledList(
        "en.zunt", {Scrambled("T-Shirt"), Scrambled("wolf"), Scrambled("abcdefghijklmnopqrs")});
    const auto re = Run({"check", "--lang", "en", en.string()});
    EXPECT_EQ(re.status, 0) << re.out;
    // An English word is no Bulgarian word; --as names the source of the list.
    const auto rx = Run({"check", "--lang", "bg", "--as", "words.txt", en.string()});
    EXPECT_EQ(rx.status, 1);
    // One report for each of the three English words. The name given with --as stands in the
    // reports in place of the file's path.
    EXPECT_EQ(std::count(rx.out.begin(), rx.out.end(), '\n'), 3) << rx.out;
    EXPECT_EQ(rx.out.rfind("words.txt:1: ", 0), 0u) << rx.out;
}

TEST_F(WordsTool, CheckRefusesAnEmptyListAndAMissingFile) {
    const auto empty = Run({"check", "--lang", "en", Write("empty.zunt", "").string()});
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.out.find("no words"), std::string::npos) << empty.out;

    const auto missing = Run({"check", "--lang", "en", Path("nothing.zunt").string()});
    // A list that fails the check is reported on standard output, but a file that cannot be read
    // on standard error.
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
}

TEST_F(WordsTool, EncodeRefusesTextWithoutAWindows1251Form) {
    // The first text is split into two literals because a hex escape takes in every hex digit that
    // follows: in "\xC3ar" the a would become part of the escape.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"invalid UTF-8", "wolf\nbe\xC3"
                          "ar\n"},
        {"Latin-1 byte instead of UTF-8", "wolf\ncaf\xE9\n"},
        {"letter outside the code page", "wolf\nna\xC3\xAFve\n"},
        {"Chinese character", "wolf\n\xE6\xB0\xB4\n"},
    };
    for (const auto& c : cases) {
        const auto r = Run({"encode"}, c.text);
        EXPECT_NE(r.status, 0) << c.name;
        // The first line, wolf, is good, yet nothing of it may appear: encode writes all or
        // nothing, where decode prints the lines it can read.
        EXPECT_TRUE(r.out.empty()) << c.name << ": partial output";
        EXPECT_NE(r.err.find("<stdin>:2:"), std::string::npos) << c.name << ": " << r.err;
    }
    // A refused encode leaves no output file behind.
    const auto r = Run({"encode", "-o", Path("out.zunt").string()}, "be\xC3");
    EXPECT_NE(r.status, 0);
    // This holds as a test because dir_ starts out empty for each test, so no earlier run can have
    // left the file.
    EXPECT_FALSE(fs::exists(Path("out.zunt")));
}

TEST_F(WordsTool, CommandLineMistakesAreReported) {
    // Wrong usage has its own exit status, 2, apart from the 1 that decode and check give for bad
    // content. The files named here are not created, so the status has to come from the arguments
    // alone.
    const std::vector<std::vector<std::string>> mistakes = {
        {},
        {"scramble"},
        {"check", "--lang", "de", "x.zunt"},
        {"check", "x.zunt"},
        {"encode", "-o"},
        {"decode", "--bogus"},
        {"decode", "a", "b"},
    };
    for (const auto& args : mistakes) {
        const auto r = Run(args);
        // The empty argument list has no args[0] to name, so it gets a label of its own.
        EXPECT_EQ(r.status, 2) << (args.empty() ? "(none)" : args[0]);
        EXPECT_FALSE(r.err.empty());
    }
    // Help that was asked for is a success and goes to standard output, not to standard error as
    // the mistakes do.
    const auto help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("check --lang en|bg"), std::string::npos);
}

} // namespace
