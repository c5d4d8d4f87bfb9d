// SPDX-License-Identifier: MIT
#include "rules/word_draw.h"

#include "core/line_scramble.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

using namespace zunt;
namespace fs = std::filesystem;

// Checks how a game's first word is drawn, and then two tests of typed text. The draw is covered
// from its parts upwards: the time fields are added into a seed (31 + 23 + 59 + 59 + 999 = 1171),
// the seed is folded into a line number, and DrawFirstWord decodes that line of the language's
// list. The list tests run on WordFolder, which writes scrambled files into a folder of their own;
// the others need no files.
TEST(FirstWord, SeedAddsTheTimeFields) {
    EXPECT_EQ(FirstWordSeed({1, 0, 0, 0, 0}), 1);
    EXPECT_EQ(FirstWordSeed({31, 23, 59, 59, 999}), 1171);
    // Only the day of the month: the same time on two days differs.
    EXPECT_EQ(FirstWordSeed({12, 3, 4, 5, 600}) - FirstWordSeed({11, 3, 4, 5, 600}), 1);
}

// A seed not below the number of lines is replaced by the sum of its decimal digits: 845 in 100
// lines gives 8 + 4 + 5 = 17, and 1171 in three lines gives 10, then 1. A single digit sums to
// itself, so one that is still too large ends on the last line: seed 9 in nine lines gives 8, seed
// 5 in four gives 3.
TEST(FirstWord, IndexFoldsUntilItIsALine) {
    const struct {
        int n, seed, want;
    } cases[] = {
        {100, 845, 17},
        {100, 57, 57},
        {5, 25, 4},
        {3, 1171, 1},
        {12, 599, 5},
        {1, 1171, 0},
        {1, 1, 0},
        {2, 1, 1},
        {10, 9, 9},
        {10, 10, 1},
        {1000, 999, 999},
        {9, 9, 8},
        {11, 99, 9}, // 99 -> 18 -> 9
        // One below, equal to and one above the number of lines.
        {4, 3, 3},
        {4, 4, 3},
        {4, 5, 3},
        {10, 11, 2},
        {12, 11, 11},
        {12, 12, 3},
        {12, 13, 4},
        {1, 0, 0},
        {1, 2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstWordIndex(c.seed, c.n), c.want) << c.n << " lines, seed " << c.seed;
    }
    // Without lines there is no valid index, so the answer is -1 rather than a 0 that would point
    // past an empty list.
    EXPECT_EQ(FirstWordIndex(845, 0), -1);
}

namespace {

class WordFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array, and dir
        // is taken from it only after the call has succeeded.
        char tmpl[] = "/tmp/zunt-words-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
    void Put(Language language, const Bytes& bytes) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a draw reads it. Opening it also empties an earlier list, which lets a loop put one case
        // after another.
        std::ofstream(dir / WordListFileName(language), std::ios::binary) << bytes;
    }
    void PutWords(Language language, const std::vector<Bytes>& words) {
        Bytes text;
        for (const Bytes& w : words) {
            // The last word gets its line end too; five words must still count as five lines, not
            // six.
            text += ScrambleLine(w) + "\r\n";
        }
        Put(language, text);
    }
    fs::path dir;
};

const UtcTime Seed25{25, 0, 0, 0, 0};

} // namespace

TEST_F(WordFolder, FileNames) {
    EXPECT_STREQ(WordListFileName(Language::English), "Words1.zunt");
    EXPECT_STREQ(WordListFileName(Language::Bulgarian), "Words2.zunt");
}

TEST_F(WordFolder, DrawsTheIndexedLineAndBlanksIt) {
    PutWords(Language::English, {"zero", "one", "two", "three", "four"});
    const FirstWordDraw d = DrawFirstWord(dir, Language::English, Seed25); // 25 -> 7 -> 4
    ASSERT_EQ(d.Status, FirstWordStatus::Ok);
    EXPECT_EQ(d.Index, 4);
    EXPECT_EQ(d.PendingWord, "four");
    EXPECT_EQ(d.RemainingWords, 4);
    ASSERT_EQ(d.WordList.size(), 5u);
    // The drawn line is blanked, not erased, so the lines after it keep their numbers; the rest
    // stay scrambled.
    EXPECT_EQ(d.WordList[4], "");
    EXPECT_EQ(d.WordList[0], ScrambleLine("zero"));
}

TEST_F(WordFolder, OneLineListAlwaysGivesLineZero) {
    PutWords(Language::Bulgarian, {"\xEA\xEE\xF2\xEA\xE0"}); // котка
    for (const UtcTime& t : {UtcTime{1, 0, 0, 0, 0}, UtcTime{31, 23, 59, 59, 999}, Seed25}) {
        const FirstWordDraw d = DrawFirstWord(dir, Language::Bulgarian, t);
        // Each pass reads the same file again and still finds the word, so the blanking touches
        // only the list in memory.
        ASSERT_EQ(d.Status, FirstWordStatus::Ok);
        EXPECT_EQ(d.Index, 0);
        EXPECT_EQ(d.PendingWord, "\xEA\xEE\xF2\xEA\xE0");
        EXPECT_EQ(d.RemainingWords, 0);
        EXPECT_EQ(d.WordList, std::vector<Bytes>{""});
    }
    // The list of the other language is missing.
    EXPECT_EQ(DrawFirstWord(dir, Language::English, Seed25).Status, FirstWordStatus::Missing);
}

TEST_F(WordFolder, UnusableListsGiveAStatusAndNoWord) {
    const Bytes good = ScrambleLine("word");
    // Seed 1 is below three and picks the middle line, so the good lines around the bad one must
    // not rescue the draw. A byte scrambles to two digits: 20 letters make 40, over the limit of
    // 38, and dropping the first of the eight digits of "word" leaves an odd seven.
    const struct {
        const char* what;
        Bytes file;
        FirstWordStatus want;
    } cases[] = {
        {"empty file", "", FirstWordStatus::EmptyList},
        {"drawn line empty", good + "\r\n\r\n" + good + "\r\n", FirstWordStatus::BadLine},
        {"not hexadecimal", good + "\r\nZZ11\r\n" + good, FirstWordStatus::BadLine},
        {"odd length", good + "\r\n" + good.substr(1) + "\r\n" + good, FirstWordStatus::BadLine},
        {"longer than 38 digits", good + "\r\n" + ScrambleLine(Bytes(20, 'A')) + "\r\n" + good,
         FirstWordStatus::BadLine},
    };
    // Seed 25 in a list of three lines: 25 -> 7 -> line 2; of five: line 4.
    const UtcTime seedFor1{1, 0, 0, 0, 0}; // line 1
    for (const auto& c : cases) {
        Put(Language::English, c.file);
        FirstWordDraw d;
        EXPECT_NO_THROW(d = DrawFirstWord(dir, Language::English, seedFor1)) << c.what;
        EXPECT_EQ(d.Status, c.want) << c.what;
        EXPECT_TRUE(d.PendingWord.empty()) << c.what;
        EXPECT_EQ(d.RemainingWords, 0) << c.what;
        if (c.want == FirstWordStatus::BadLine) {
            EXPECT_FALSE(d.Error.empty()) << c.what;
        }
    }
    // Exactly 38 digits is still a word.
    Put(Language::English, ScrambleLine(Bytes(19, 'A')));
    EXPECT_EQ(DrawFirstWord(dir, Language::English, seedFor1).PendingWord, Bytes(19, 'A'));
}

TEST(NameCheck, DelimiterOnlyAsAWhole) {
    EXPECT_TRUE(ContainsDelimiter("An$^$na"));
    EXPECT_TRUE(ContainsDelimiter("$^$"));
    EXPECT_TRUE(ContainsDelimiter("Ann$^$"));
    EXPECT_FALSE(ContainsDelimiter("An$^na"));
    EXPECT_FALSE(ContainsDelimiter("An^$na"));
    EXPECT_FALSE(ContainsDelimiter("$ ^$"));
    EXPECT_FALSE(ContainsDelimiter(""));
}

// FailIndex is the zero-based place of the first refused byte, or -1. Bulgarian words come back in
// capitals (E0 becomes C0), English ones keep their case. The last literal is split because a hex
// escape would otherwise swallow the digit 1.
TEST(SecretWordCheck, Alphabets) {
    const struct {
        Language language;
        Bytes text;
        bool ok;
        Bytes word;
        int failIndex;
    } cases[] = {
        {Language::English, "hello-world", true, "hello-world", -1},
        {Language::English, "New York", true, "New York", -1},
        {Language::English, " - -", true, " - -", -1},
        {Language::English, "Hello!", false, "", 5},
        {Language::English, "R2D2", false, "", 1},
        {Language::English, "\xEA\xEE\xF2", false, "", 0}, // Cyrillic in English
        {Language::English, "a\tb", false, "", 1},
        {Language::Bulgarian, "\xEA\xEE\xF2\xEA\xE0", true, "\xCA\xCE\xD2\xCA\xC0", -1},
        {Language::Bulgarian, "\xC0\xE1-\xE2 \xDF\xFF", true, "\xC0\xC1-\xC2 \xDF\xDF", -1},
        {Language::Bulgarian, "\xDB\xC7", false, "", 0}, // ЫЗ
        {Language::Bulgarian, "\xC0\xFB", false, "", 1}, // Аы
        {Language::Bulgarian, "\xC0\xFD", false, "", 1}, // Аэ
        {Language::Bulgarian, "\xC0\xDD", false, "", 1}, // АЭ
        {Language::Bulgarian, "CAT", false, "", 0},
        {Language::Bulgarian, "\xE0\xB8", false, "", 1}, // аё
        {Language::Bulgarian,
         "\xE0"
         "1",
         false, "", 1},
    };
    for (const auto& c : cases) {
        const SecretWordCheck r = CheckSecretWord(c.text, c.language);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(r.Ok, c.ok);
        EXPECT_EQ(r.FailIndex, c.failIndex);
        // Word is compared only on success; the empty words in the refused rows promise nothing
        // about what the check returns there.
        if (c.ok) {
            EXPECT_EQ(r.Word, c.word);
        }
    }
}
