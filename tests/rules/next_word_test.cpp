// SPDX-License-Identifier: MIT
#include "rules/next_word.h"

#include "core/line_scramble.h"

#include <gtest/gtest.h>

#include <string>

using namespace zunt;

namespace {

// n scrambled words "W0", "W1", ...
std::vector<Bytes> WordLines(int n) {
    std::vector<Bytes> lines;
    for (int i = 0; i < n; ++i) {
        lines.push_back(ScrambleLine("W" + std::to_string(i)));
    }
    return lines;
}

// Scrambles every entry except the drawn-line marker " " and "" (left by the
// first draw), which stand in the list as they are.
std::vector<Bytes> Lines(std::initializer_list<Bytes> plain) {
    std::vector<Bytes> lines;
    for (const Bytes& p : plain) {
        lines.push_back(p == " " || p.empty() ? p : ScrambleLine(p));
    }
    return lines;
}

} // namespace

TEST(RoundPoints, BaseByTimeMinusMistakes) {
    struct Case {
        int elapsed, mistakes, points;
    };
    const Case cases[] = {
        {95, 2, 15}, {400, 0, 10}, {29, 9, 11},  {0, 0, 20},  {30, 0, 19},
        {59, 1, 18}, {299, 0, 11}, {300, 0, 10}, {329, 4, 6}, {330, 9, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundPoints(c.elapsed, c.mistakes), c.points) << c.elapsed << "s";
    }
}

TEST(NextWordSeed, DayHourMinuteSecondWithoutMilliseconds) {
    EXPECT_EQ(NextWordSeed(UtcTime{31, 23, 59, 59, 999}), 172);
    EXPECT_EQ(NextWordSeed(UtcTime{1, 0, 0, 0, 500}), 1);
}

TEST(DrawNextWord, IndexWalk) {
    struct Case {
        std::int32_t remaining;
        int seed;
        int line;
    };
    const Case cases[] = {
        {100, 172, 10}, // folds to 1+7+2
        {5, 14, 4},     // folds to 5, which is not below 5: the last line
        {100, 57, 57},
        {12, 23, 5},
        {3, 172, 1},
        {1, 99, 0},
        {11, 10, 10},
        // The seed one below, equal to and one above RemainingWords: the
        // line at RemainingWords is never drawn.
        {4, 3, 3},
        {4, 4, 3},
        {4, 5, 3}, // below ten: the last line
        {12, 11, 11},
        {12, 12, 3},
        {12, 13, 4}, // from ten on: the digit sum
        {10, 9, 9},
        {10, 10, 1},
        {10, 11, 2}, //
        {1, 0, 0},
        {1, 1, 0},
        {1, 2, 0},   //
        {10, 19, 1}, // folds to 10, which folds again
    };
    for (const Case& c : cases) {
        std::vector<Bytes> list = WordLines(c.remaining + 1);
        std::int32_t remaining = c.remaining;
        const DrawResult r = DrawNextWord(list, remaining, c.seed);
        ASSERT_EQ(r.Status, DrawStatus::Ok) << c.remaining << "/" << c.seed;
        EXPECT_EQ(r.PendingWord, "W" + std::to_string(c.line)) << c.remaining << "/" << c.seed;
        EXPECT_EQ(remaining, c.remaining - 1);
        // The last drawable line moves into the drawn one and is blanked.
        const auto last = static_cast<std::size_t>(remaining);
        if (static_cast<std::size_t>(c.line) != last) {
            EXPECT_EQ(list[static_cast<std::size_t>(c.line)],
                      ScrambleLine("W" + std::to_string(last)));
        }
        EXPECT_EQ(list[last], " ");
        EXPECT_EQ(list.back(), ScrambleLine("W" + std::to_string(c.remaining)));
    }
}

TEST(DrawNextWord, WholeGameAfterTheFirstDrawUsesEveryWordOnce) {
    // The first draw took line 2 and left it empty; RemainingWords is n - 1.
    std::vector<Bytes> list = Lines({"A", "B", "", "D", "E"});
    std::int32_t remaining = 4;

    // The empty line costs one retry with the same index.
    DrawResult r = DrawNextWord(list, remaining, 2);
    ASSERT_EQ(r.Status, DrawStatus::Ok);
    EXPECT_EQ(r.PendingWord, "D");
    EXPECT_EQ(remaining, 3);
    EXPECT_EQ(list, Lines({"A", "B", " ", " ", "E"}));

    // A blank line steps back to the line below it.
    r = DrawNextWord(list, remaining, 2);
    EXPECT_EQ(r.PendingWord, "B");
    EXPECT_EQ(remaining, 2);
    EXPECT_EQ(list, Lines({"A", " ", " ", " ", "E"}));

    r = DrawNextWord(list, remaining, 1);
    EXPECT_EQ(r.PendingWord, "A");
    EXPECT_EQ(remaining, 1);

    // Nothing left below RemainingWords: the game ends, nothing is read outside.
    const std::vector<Bytes> before = list;
    r = DrawNextWord(list, remaining, 1);
    EXPECT_EQ(r.Status, DrawStatus::GameOver);
    EXPECT_EQ(remaining, 1);
    EXPECT_EQ(list, before);
}

TEST(DrawNextWord, PassesEveryBlankBelowTheIndex) {
    std::vector<Bytes> list = Lines({"A", " ", " ", "D"});
    std::int32_t remaining = 3;
    const DrawResult r = DrawNextWord(list, remaining, 2);
    ASSERT_EQ(r.Status, DrawStatus::Ok);
    EXPECT_EQ(r.PendingWord, "A");
    EXPECT_EQ(remaining, 2);
}

TEST(DrawNextWord, EndsCleanlyWhenNoWordCanBeDrawn) {
    struct Case {
        const char* what;
        std::vector<Bytes> list;
        std::int32_t remaining;
        int seed;
    };
    const Case cases[] = {
        {"no remaining words", Lines({"A", "B"}), 0, 5},
        {"negative remaining words", Lines({"A"}), -1, 5},
        {"remaining beyond the list", Lines({"A", "B"}), 3, 1},
        {"step back from line 0", Lines({" ", "B"}), 1, 7},
        {"only lines without a word", Lines({"", " ", "", " ", "X"}), 4, 3},
        {"words that unscramble to nothing", {ScrambleLine(" "), "", ScrambleLine("q")}, 2, 4},
    };
    for (Case c : cases) {
        std::int32_t remaining = c.remaining;
        const DrawResult r = DrawNextWord(c.list, remaining, c.seed);
        EXPECT_EQ(r.Status, DrawStatus::GameOver) << c.what;
        EXPECT_TRUE(r.PendingWord.empty()) << c.what;
        EXPECT_EQ(remaining, c.remaining) << c.what;
    }
}

TEST(DrawNextWord, UnscrambledBlankWordIsRetried) {
    // A line whose plain text is a single blank holds no word either.
    std::vector<Bytes> list = {ScrambleLine(" "), ScrambleLine("B"), ScrambleLine("C")};
    std::int32_t remaining = 2;
    const DrawResult r = DrawNextWord(list, remaining, 0);
    ASSERT_EQ(r.Status, DrawStatus::Ok);
    EXPECT_EQ(r.PendingWord, "B");
    EXPECT_EQ(remaining, 1);
}

// A line that is not hexadecimal text, or longer than the 38 digits of a
// 19-letter word (a list line of megabytes once stalled the game), is not
// drawn; the list and the count stay as they were.
TEST(DrawNextWord, DamagedLineLeavesTheListUnchanged) {
    struct Case {
        const char* what;
        Bytes line;
        DrawStatus status;
    };
    const Case cases[] = {
        {"not hexadecimal", "QZ", DrawStatus::ConversionError},
        {"20 letters", ScrambleLine(Bytes(20, 'L')), DrawStatus::TooLong},
        {"a megabyte", Bytes(1 << 20, '0'), DrawStatus::TooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Bytes> list = {ScrambleLine("A"), c.line, ScrambleLine("C")};
        std::int32_t remaining = 2;
        const std::vector<Bytes> before = list;
        const DrawResult r = DrawNextWord(list, remaining, 1);
        EXPECT_EQ(r.Status, c.status);
        EXPECT_FALSE(r.Error.empty());
        EXPECT_TRUE(r.PendingWord.empty());
        EXPECT_EQ(remaining, 2);
        EXPECT_TRUE(list == before);
    }
    // 19 letters, the longest word, are drawn.
    std::vector<Bytes> list = {ScrambleLine("A"), ScrambleLine(Bytes(19, 'L')), ScrambleLine("C")};
    std::int32_t remaining = 2;
    EXPECT_EQ(DrawNextWord(list, remaining, 1).PendingWord, Bytes(19, 'L'));
}

// When the walk down from the seed's line steps back past line 0, a word
// that stands higher up in the undrawn part is drawn before the game is
// declared complete.
TEST(DrawNextWord, WordAboveTheSeedIsDrawnBeforeTheGameEnds) {
    struct Case {
        const char* what;
        std::vector<Bytes> list;
        std::int32_t remaining;
        int seed;
        Bytes word;
    };
    const Case cases[] = {
        {"empty lines around the word", Lines({"", "", "HELLO", "", ""}), 4, 10, "HELLO"},
        {"drawn lines around the word", Lines({" ", "A", " "}), 3, 0, "A"},
        {"the last undrawn line", Lines({" ", " ", "Z", "Q"}), 3, 1, "Z"},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        const DrawResult r = DrawNextWord(c.list, c.remaining, c.seed);
        ASSERT_EQ(r.Status, DrawStatus::Ok);
        EXPECT_EQ(r.PendingWord, c.word);
        // The word has left the undrawn part.
        for (std::int32_t k = 0; k < c.remaining; ++k)
            EXPECT_NE(c.list[static_cast<std::size_t>(k)], ScrambleLine(c.word)) << k;
        EXPECT_EQ(DrawNextWord(c.list, c.remaining, c.seed).Status, DrawStatus::GameOver);
    }
}
