// SPDX-License-Identifier: MIT
#include "rules/highscore.h"

#include "core/file_io.h"
#include "core/line_scramble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <utility>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace zunt;

namespace {

// The name is taken by value and moved into the session. Points and words stay float, and the
// expected texts depend on that: 25 over 3 comes out as 08.33329963684082, the float nearest to
// 8.3333 printed with 15 significant digits.
GameSession Session(float points, float words, Bytes name) {
    GameSession s;
    s.PlayerName = std::move(name);
    s.Points = points;
    s.GuessedWords = words;
    return s;
}

// Gives each test an empty folder of its own and takes it away afterwards. The helpers reach the
// files through HighScoreFileName, so they look where the code under test reads and writes.
class HighScoreFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time in different
        // processes out of each other's files.
        folder = fs::temp_directory_path() /
                 ("zunt-highscore-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that was killed may have left a folder of this name.
        // Removing a folder that is not there is no error.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path File(Language l) const { return folder / HighScoreFileName(l); }

    // A missing file reads as a marker text, so a comparison can tell it from an empty file.
    Bytes Contents(Language l) const { return ReadWholeFile(File(l)).value_or("<missing>"); }

    void WriteRaw(Language l, const Bytes& bytes) const {
        // Opening for output truncates, so a second call in one test replaces the earlier text.
        // Binary mode keeps CR and LF as given, and the temporary stream is closed at the end of
        // the statement, before anything reads the file.
        std::ofstream(File(l), std::ios::binary) << bytes;
    }

    // A file of scrambled plain lines, CR LF after each.
    void WritePlainLines(Language l, const std::vector<Bytes>& plain) const {
        Bytes text;
        for (const Bytes& line : plain) {
            text += ScrambleLine(line) + "\r\n";
        }
        WriteRaw(l, text);
    }

    fs::path folder;
};

// The table order written the slow way: exchange whenever an earlier line is
// less than a later one, bytes compared as unsigned values.
std::vector<Bytes> ExchangeOrder(std::vector<Bytes> lines) {
    // Where char is signed, a byte such as 0xC0 is negative and would sort before the digits; the
    // casts prevent that. A line that is a prefix of another counts as the lesser one.
    auto less = [](const Bytes& a, const Bytes& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
            });
    };
    // Writing i + 1 < size instead of i < size - 1 keeps an empty list from wrapping around to a
    // huge bound.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            // After the inner loop, place i holds the greatest of the lines from i on. For example
            // 09, 10, 095 becomes 10, 09, 095 in the first pass and 10, 095, 09 in the second.
            // Equal lines are not exchanged.
            if (less(lines[i], lines[j])) {
                std::swap(lines[i], lines[j]);
            }
        }
    }
    return lines;
}

} // namespace

TEST(HighScoreLine, PlainEntryLines) {
    struct Case {
        float points, words;
        Bytes name;
        char sep;
        Bytes expected;
    };
    // The columns are points, words, name, decimal separator and expected line. The line starts
    // with points over words, rounded to four decimals: 19 over 2 gives 9.5, written 09.5. Numbers
    // below ten get a leading zero, which lets lines be ordered as text, and whole quotients have
    // no decimal part. Name bytes above 0x7F go in unchanged.
    const Case cases[] = {
        {25, 3, "Ann", '.', "08.33329963684082$^$25^*^03$^$Ann"},
        {0, 1, "Bo", '.', "00$^$00^*^01$^$Bo"},
        {20, 1, "", '.', "20$^$20^*^01$^$"},
        {19, 2, "Eve", '.', "09.5$^$19^*^02$^$Eve"},
        {19, 2, "Eve", ',', "09,5$^$19^*^02$^$Eve"},
        {100, 6, "\xC8\xE2\xE0\xED", '.', "16.6667003631592$^$100^*^06$^$\xC8\xE2\xE0\xED"},
        {150, 15, "x", '.', "10$^$150^*^15$^$x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlainEntryLine(Session(c.points, c.words, c.name), c.sep), c.expected)
            << c.points << "/" << c.words;
    }
    // 17 bytes of coefficient, 2 of points, 2 of words, 3 of name and three separators of 3 bytes
    // each make 33.
    EXPECT_EQ(PlainEntryLine(Session(25, 3, "Ann")).size(), 33u);
}

TEST(HighScoreLine, SplitEntryFields) {
    struct Case {
        Bytes plain;
        HighScoreEntry expected;
    };
    // The fields are cut from left to right: the coefficient ends at the first "$^$", the points
    // at the next "^*^", the words at the "$^$" after that, and the rest is the name.
    const Case cases[] = {
        {"08.33329963684082$^$25^*^03$^$Ann", {"08.33329963684082", "25", "03", "Ann"}},
        {"00$^$00^*^01$^$", {"00", "00", "01", ""}},
        // The name runs to the end and may hold the separators.
        {"10$^$20^*^02$^$a$^$b^*^c", {"10", "20", "02", "a$^$b^*^c"}},
        // Missing separators leave the later fields empty.
        {"no separators at all", {"no separators at all", "", "", ""}},
        {"10$^$20", {"10", "20", "", ""}},
        {"10$^$20^*^02", {"10", "20", "02", ""}},
        {"", {"", "", "", ""}},
        // "^*^" before the first "$^$" belongs to the coefficient.
        {"1^*^0$^$5^*^6$^$n", {"1^*^0", "5", "6", "n"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitEntry(c.plain), c.expected) << c.plain;
    }
}

// The fixture takes its paths from the same function and would accept any name, so the literals
// here are what pins the names on disk.
TEST(HighScoreLine, FileNamesPerLanguage) {
    EXPECT_STREQ(HighScoreFileName(Language::English), "Class1.zunt");
    EXPECT_STREQ(HighScoreFileName(Language::Bulgarian), "Class2.zunt");
}

TEST_F(HighScoreFiles, AppendWritesOneScrambledLinePerGame) {
    // The fields and separators before the name take 17 bytes, so this line has 57 before
    // scrambling.
    const Bytes longName(40, '\xE0'); // reaches past the 50 key bytes
    ASSERT_EQ(AppendHighScore(folder, Language::English, Session(25, 3, "Ann")).Status,
              AppendStatus::Written);
    ASSERT_EQ(AppendHighScore(folder, Language::English, Session(19, 2, longName)).Status,
              AppendStatus::Written);

    const Bytes first = ScrambleLine("08.33329963684082$^$25^*^03$^$Ann");
    // Scrambling writes two hexadecimal digits for each byte, so the 33 bytes of this line become
    // 66.
    ASSERT_EQ(first.size(), 66u);
    const Bytes text = Contents(Language::English);
    EXPECT_EQ(text.substr(0, 68), first + "\r\n");
    const std::vector<Bytes> lines = SplitLines(text);
    // The break after the last line ends that line and does not start a third, empty one.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(UnscrambleLine(lines[1]), "09.5$^$19^*^02$^$" + longName);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_FALSE(fs::exists(File(Language::Bulgarian)));

    const HighScoreTable table = LoadHighScores(folder, Language::English);
    ASSERT_EQ(table.Status, LoadStatus::Loaded);
    ASSERT_EQ(table.Entries.size(), 2u);
    // The game added last comes first, because 09.5 is greater than 08.3 as text; the order of the
    // appends does not count.
    EXPECT_EQ(table.Entries[0], (HighScoreEntry{"09.5", "19", "02", longName}));
    EXPECT_EQ(table.Entries[1], (HighScoreEntry{"08.33329963684082", "25", "03", "Ann"}));
}

TEST_F(HighScoreFiles, AppendWithoutGuessedWordsWritesNothing) {
    // With no guessed words there is no quotient of points over words to record. This is reported
    // as skipped, which is different from failed, and not even an empty file is created.
    const AppendResult r = AppendHighScore(folder, Language::English, Session(0, 0, "Ann"));
    EXPECT_EQ(r.Status, AppendStatus::Skipped);
    EXPECT_FALSE(fs::exists(File(Language::English)));
}

TEST_F(HighScoreFiles, AppendFailureIsReported) {
    // A folder where the file should be cannot be appended to.
    fs::create_directory(File(Language::Bulgarian));
    const AppendResult r = AppendHighScore(folder, Language::Bulgarian, Session(5, 1, "x"));
    EXPECT_EQ(r.Status, AppendStatus::Failed);
    EXPECT_FALSE(r.Error.empty());

    // The append does not create a missing folder; it reports a failure instead.
    const AppendResult gone =
        AppendHighScore(folder / "no-such-folder", Language::English, Session(5, 1, "x"));
    EXPECT_EQ(gone.Status, AppendStatus::Failed);
}

TEST_F(HighScoreFiles, MissingAndEmptyFiles) {
    const HighScoreTable missing = LoadHighScores(folder, Language::English);
    EXPECT_EQ(missing.Status, LoadStatus::Missing);
    EXPECT_FALSE(missing.Present);
    EXPECT_TRUE(missing.Entries.empty());

    // A file of zero bytes counts as loaded and present with no lines, unlike a file that does not
    // exist.
    WriteRaw(Language::English, "");
    const HighScoreTable empty = LoadHighScores(folder, Language::English);
    EXPECT_EQ(empty.Status, LoadStatus::Loaded);
    EXPECT_TRUE(empty.Present);
    EXPECT_EQ(empty.LineCount, 0u);
    EXPECT_TRUE(empty.Entries.empty());
}

TEST_F(HighScoreFiles, OrdersByWholeLineDescending) {
    WritePlainLines(Language::English, {
                                           "09$^$18^*^02$^$nine", "", "10$^$150^*^15$^$ten-150",
                                           "09.5$^$19^*^02$^$nine-half", "10$^$30^*^03$^$ten-30",
                                           "10$^$30^*^03$^$ten-30",
                                           "10$^$30^*^03$^$ten-30\xC0", // longer: greater
                                       });
    const HighScoreTable t = LoadHighScores(folder, Language::English);
    ASSERT_EQ(t.Status, LoadStatus::Loaded);
    // The empty line counts as a line too.
    ASSERT_EQ(t.LineCount, 7u);
    std::vector<Bytes> names;
    for (const HighScoreEntry& e : t.Entries) {
        names.push_back(e.Name);
    }
    // Points are compared as text within the line, so 30 comes before 150 because '3' is greater
    // than '1'. 09.5 comes before 09 because '.' is greater than '$'. Identical lines are both
    // kept, and the empty line is the least of all.
    const std::vector<Bytes> expected = {"ten-30\xC0", "ten-30", "ten-30", "ten-150",
                                         "nine-half",  "nine",   ""};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(t.Entries.back(), (HighScoreEntry{}));
}

TEST_F(HighScoreFiles, ShowsBestFifteenOfAllLinesAndKeepsTheFile) {
    // Random lines over the bytes that matter for the order: digits, the
    // separators' bytes and bytes above 0x7F (Cyrillic names), short and long,
    // many sharing prefixes.
    std::mt19937 rng(7);
    // The space after \xFF is one of the characters and also ends the escape; without it the
    // following a would be read as a third hexadecimal digit.
    const Bytes alphabet = "0123456789.$^*\xC0\xE0\xFF a";
    std::vector<Bytes> plain;
    for (int i = 0; i < 40; ++i) {
        // Of the 40 lines, the 14 whose index is divisible by 3 start with 10 and come before all
        // the others, so the fifteenth place goes to the greatest line starting with 09.
        Bytes line = i % 3 == 0 ? "10$^$" : "09";
        const int len = static_cast<int>(rng() % 8);
        for (int j = 0; j < len; ++j) {
            line += alphabet[rng() % alphabet.size()];
        }
        plain.push_back(line);
    }
    WritePlainLines(Language::Bulgarian, plain);
    const Bytes before = Contents(Language::Bulgarian);

    const HighScoreTable t = LoadHighScores(folder, Language::Bulgarian);
    ASSERT_EQ(t.Status, LoadStatus::Loaded);
    // The count covers all lines read, not just the fifteen kept for the table.
    EXPECT_EQ(t.LineCount, 40u);
    const std::vector<Bytes> order = ExchangeOrder(plain);
    ASSERT_EQ(t.Entries.size(), 15u);
    for (std::size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(t.Entries[i], SplitEntry(order[i])) << i;
    }
    // Loading cuts the table to fifteen but must leave the other lines in the file.
    EXPECT_EQ(Contents(Language::Bulgarian), before);
}

TEST_F(HighScoreFiles, ReadsEveryKindOfLineBreak) {
    const Bytes a = ScrambleLine("10$^$10^*^01$^$a");
    const Bytes b = ScrambleLine("09$^$09^*^01$^$b");
    const Bytes c = ScrambleLine("08$^$08^*^01$^$c");
    // CR, LF, an empty line between CR LF pairs, no break after the last line.
    WriteRaw(Language::English, a + "\r" + b + "\n\r\n" + c);
    const HighScoreTable t = LoadHighScores(folder, Language::English);
    ASSERT_EQ(t.Status, LoadStatus::Loaded);
    // The lines are a, b, an empty one and c: the LF ends b, and the CR LF after it ends the empty
    // line.
    EXPECT_EQ(t.LineCount, 4u);
    ASSERT_EQ(t.Entries.size(), 4u);
    EXPECT_EQ(t.Entries[2].Name, "c");
    EXPECT_EQ(t.Entries[3], HighScoreEntry{});

    // A lone break is one empty line, while a file of zero bytes has none.
    WriteRaw(Language::English, "\r\n");
    EXPECT_EQ(LoadHighScores(folder, Language::English).LineCount, 1u);

    // Lower-case hexadecimal digits are read too.
    Bytes lower = a;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    WriteRaw(Language::English, lower + "\r\n");
    // Using at makes an empty table fail the test with an exception instead of reading past its
    // end.
    EXPECT_EQ(LoadHighScores(folder, Language::English).Entries.at(0).Name, "a");
}

TEST_F(HighScoreFiles, BrokenLinesAreReportedNotShown) {
    const Bytes good = ScrambleLine("10$^$10^*^01$^$a") + "\r\n";
    // Three kinds of damage: no hexadecimal digit at all, a bad second digit in a pair, and an odd
    // number of digits.
    for (const Bytes& broken : {Bytes("ZZ"), Bytes("4G"), Bytes("ABC")}) {
        // Good lines stand on both sides, so the checks below show that a single broken line
        // empties the whole table in the strict load.
        WriteRaw(Language::English, good + broken + "\r\n" + good);
        const HighScoreTable t = LoadHighScores(folder, Language::English);
        EXPECT_EQ(t.Status, LoadStatus::ConversionError) << broken;
        EXPECT_TRUE(t.Present);
        EXPECT_TRUE(t.Entries.empty());
        EXPECT_FALSE(t.Error.empty());
        EXPECT_EQ(Contents(Language::English), good + broken + "\r\n" + good);
    }
}

TEST_F(HighScoreFiles, EraseRemovesOnlyTheLanguagesFile) {
    AppendHighScore(folder, Language::English, Session(5, 1, "e"));
    AppendHighScore(folder, Language::Bulgarian, Session(5, 1, "b"));
    // The result is true both when a file was removed and when there was none to remove.
    EXPECT_TRUE(EraseHighScores(folder, Language::Bulgarian));
    EXPECT_FALSE(fs::exists(File(Language::Bulgarian)));
    EXPECT_TRUE(fs::exists(File(Language::English)));
    EXPECT_TRUE(EraseHighScores(folder, Language::Bulgarian)); // missing: nothing happens
    EXPECT_EQ(LoadHighScores(folder, Language::Bulgarian).Status, LoadStatus::Missing);
}

TEST_F(HighScoreFiles, ReadableLoadLeavesDamagedLinesOut) {
    const Bytes a = ScrambleLine("10$^$10^*^01$^$a");
    const Bytes b = ScrambleLine("09$^$09^*^01$^$b");
    const Bytes c = ScrambleLine("08$^$08^*^01$^$c");
    struct Case {
        const char* what;
        Bytes text;
        std::size_t lines, damaged;
        std::vector<Bytes> names;
    };
    // Each line here scrambles to 32 digits. The first case overwrites one pair and keeps the
    // length; the torn line keeps 17 digits and the last case 31, both odd, so their final digit
    // has no partner. A damaged line is dropped whole, even when most of its pairs are readable.
    const Case cases[] = {
        {"a pair that is not hexadecimal",
         a + "\r\n" + b.substr(0, 10) + "ZZ" + b.substr(12) + "\r\n" + c + "\r\n",
         3,
         1,
         {"a", "c"}},
        {"a bad digit just before the break",
         c + "\r\n" + a.substr(0, a.size() - 1) + "G\r\n",
         2,
         1,
         {"c"}},
        {"an odd number of digits", b + "\r\n" + a + "7\r\n" + c + "\r\n", 3, 1, {"b", "c"}},
        {"a torn last line", a + "\r\n" + b + "\r\n" + c.substr(0, 17), 3, 1, {"a", "b"}},
        {"nothing readable", "ZZ\r\n" + a.substr(1) + "\r\n", 2, 2, {}},
    };
    for (const Case& k : cases) {
        WriteRaw(Language::English, k.text);
        const HighScoreTable t = LoadReadableHighScores(folder, Language::English);
        // The status is Loaded even when every line is damaged, as in the last case; only
        // DamagedLines tells that from an empty file.
        EXPECT_EQ(t.Status, LoadStatus::Loaded) << k.what;
        EXPECT_TRUE(t.Present) << k.what;
        EXPECT_EQ(t.LineCount, k.lines) << k.what;
        EXPECT_EQ(t.DamagedLines, k.damaged) << k.what;
        std::vector<Bytes> names;
        for (const HighScoreEntry& e : t.Entries)
            names.push_back(e.Name);
        EXPECT_EQ(names, k.names) << k.what;
        EXPECT_EQ(Contents(Language::English), k.text) << k.what;
        // The strict load still refuses the file.
        EXPECT_EQ(LoadHighScores(folder, Language::English).Status, LoadStatus::ConversionError)
            << k.what;
    }

    // An append after a damaged line is read with the others.
    WriteRaw(Language::English, "ZZ\r\n" + a + "\r\n");
    // 25 over 2 gives 12.5, which puts the new game ahead of the line starting with 10.
    ASSERT_EQ(AppendHighScore(folder, Language::English, Session(25, 2, "new")).Status,
              AppendStatus::Written);
    const HighScoreTable t = LoadReadableHighScores(folder, Language::English);
    // The append adds to the file without removing the damaged line, so it is still counted.
    EXPECT_EQ(t.DamagedLines, 1u);
    ASSERT_EQ(t.Entries.size(), 2u);
    EXPECT_EQ(t.Entries[0].Name, "new");
}

// A file far larger than one read, with every kind of line break, damaged
// lines here and there and one line longer than the reader's buffer: the
// table is the one built from the whole file split into lines at once.
TEST_F(HighScoreFiles, LargeFileGivesTheTableOfTheWholeText) {
    std::mt19937 rng(11);
    const Bytes alphabet = "0123456789.$^*\xC0\xE0\xFF a";
    const char* const breaks[] = {"\r\n", "\n", "\r", "\r\n\r\n"};
    Bytes text;
    for (int i = 0; i < 12000; ++i) {
        // Each line starts with 0 or 1, so it is never empty, and a lone CR after one line cannot
        // join a LF from the next into a single break.
        Bytes plain = rng() % 2 ? "1" : "0";
        const int len = static_cast<int>(rng() % 90);
        for (int j = 0; j < len; ++j)
            plain += alphabet[rng() % alphabet.size()];
        // The line scrambles to 800,000 digits. It must escape the random damage below, or the
        // check on the first entry fails; keep that in mind when changing the seed or the order of
        // the rng calls.
        if (i == 5000)
            plain.assign(400'000, '\x99'); // greater than every other line
        Bytes line = ScrambleLine(plain);
        // Two values in forty cause damage, about 600 of the 12,000 lines: an x is not a
        // hexadecimal digit, and an added 5 makes the number of digits odd.
        const unsigned damage = rng() % 40;
        if (damage == 0 && !line.empty())
            line[rng() % line.size()] = 'x';
        else if (damage == 1)
            line += '5';
        text += line + breaks[rng() % 4];
    }
    text += ScrambleLine("0") + "3"; // a torn last line
    WriteRaw(Language::English, text);

    std::vector<Bytes> readable;
    std::size_t damaged = 0;
    // The expected counts and order come from splitting the whole text in memory, so they do not
    // depend on how the loader cuts the file into reads.
    const std::vector<Bytes> lines = SplitLines(text);
    for (const Bytes& line : lines) {
        try {
            readable.push_back(UnscrambleLine(line));
        } catch (const ConversionError&) {
            ++damaged;
        }
    }
    // Guards the test itself: with hardly any damaged lines it would prove little about skipping
    // them.
    ASSERT_GT(damaged, 100u);
    // The comparison gets y before x, which sorts in descending order. Lines that compare equal
    // have the same bytes, so an unstable sort does no harm.
    std::sort(readable.begin(), readable.end(), [](const Bytes& x, const Bytes& y) {
        return std::lexicographical_compare(
            y.begin(), y.end(), x.begin(), x.end(), [](char p, char q) {
                return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
            });
    });

    const HighScoreTable t = LoadReadableHighScores(folder, Language::English);
    ASSERT_EQ(t.Status, LoadStatus::Loaded);
    EXPECT_EQ(t.LineCount, lines.size());
    EXPECT_EQ(t.DamagedLines, damaged);
    ASSERT_EQ(t.Entries.size(), 15u);
    // The long line holds no separator, so all of it ends up in the first field.
    EXPECT_EQ(t.Entries[0].CoefficientText.size(), 400'000u);
    for (std::size_t i = 0; i < 15; ++i)
        EXPECT_EQ(t.Entries[i], SplitEntry(readable[i])) << i;
}

// The same lines behind 0 to 61 empty lines: wherever the file is cut into
// reads, a CR LF pair or a pair of digits that straddles a cut reads as one.
TEST_F(HighScoreFiles, LinesCutBetweenReadsReadWhole) {
    Bytes body;
    std::vector<Bytes> plain;
    for (int i = 0; i < 5000; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "%05d", i);
        // The points run from 10 to 98 and the number has five digits, so the text is 21 bytes
        // long before it is padded to 30. Scrambled, with its break, that gives 62.
        plain.push_back("10$^$" + std::to_string(10 + i % 89) + "^*^01$^$n" + name);
        plain.back().resize(30, 'x');
        body += ScrambleLine(plain.back()) + "\r\n"; // 62 bytes a line
    }
    const std::vector<Bytes> order = [&] {
        std::vector<Bytes> sorted = plain;
        // Sorting through reverse iterators puts the greatest line first. All bytes here are
        // ASCII, so plain comparison agrees with the unsigned one. The 56 lines with 98 points
        // lead, starting with number 04983.
        std::sort(sorted.rbegin(), sorted.rend());
        return sorted;
    }();
    // With 62 bytes a line, the 62 shifts bring any fixed offset within the lines to each position
    // of a line once, including between CR and LF and between the two digits of a pair.
    for (std::size_t pad = 0; pad < 62; ++pad) {
        WriteRaw(Language::English, Bytes(pad, '\n') + body);
        const HighScoreTable t = LoadReadableHighScores(folder, Language::English);
        // Each leading LF is an empty line of its own; these sort last and do not reach the table.
        ASSERT_EQ(t.LineCount, 5000 + pad) << pad;
        ASSERT_EQ(t.DamagedLines, 0u) << pad;
        ASSERT_EQ(t.Entries.size(), 15u) << pad;
        for (std::size_t i = 0; i < 15; ++i)
            ASSERT_EQ(t.Entries[i], SplitEntry(order[i])) << pad << " " << i;
    }
}

TEST(HighScoreLine, ShownCoefficients) {
    // Numbers are rounded to four decimals, trailing zeros are dropped, and the leading zero and
    // the decimal separator are kept. So 09,99999 rounds up to 10 and loses its separator, and
    // 07.00004 becomes 07. Text that does not read as such a number, including 12. with nothing
    // after the point, comes back unchanged.
    const std::pair<Bytes, Bytes> cases[] = {
        {"08.33329963684082", "08.3333"},
        {"15.3999996185303", "15.4"},
        {"16.6667003631592", "16.6667"},
        {"14.3570995330811", "14.3571"},
        {"09.5", "09.5"},
        {"20", "20"},
        {"00", "00"},
        {"09,99999", "10"},
        {"99.99995", "100"},
        {"07.00004", "07"},
        {"12,34567", "12,3457"},
        {"", ""},
        {"12.5.1", "12.5.1"},
        {"no number", "no number"},
        {"1^*^0", "1^*^0"},
        {"12.", "12."},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(ShownCoefficient(text), shown) << text;
}
