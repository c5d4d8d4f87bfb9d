// SPDX-License-Identifier: MIT
#include "core/number_text.h"

#include <gtest/gtest.h>

using namespace zunt;

TEST(NumberText, ZeroPrefixBelowTen) {
    const struct {
        float v;
        const char* want;
    } cases[] = {
        {5.0f, "05"},    {25.0f, "25"}, {0.0f, "00"},     {9.5f, "09.5"},
        {150.0f, "150"}, {10.0f, "10"}, {9.25f, "09.25"}, {100.5f, "100.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberText(c.v), c.want) << c.v;
    }
}

TEST(NumberText, FifteenSignificantDigitsOfTheExactValue) {
    const struct {
        float v;
        const char* want;
    } cases[] = {
        // 8.3333f is exactly 8.33329963684082031...
        {8.3333f, "8.33329963684082"},
        {16.6667f, "16.6667003631592"},
        {0.1f, "0.100000001490116"},
        {1.0f / 3.0f, "0.333333343267441"},
        {123456.789f, "123456.7890625"},
        {16777216.0f, "16777216"},
        {0.001f, "0.00100000004749745"},
        // Rounding that carries into a new digit: 9.99999999999999999...
        {9.999999f, "9.99999904632568"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GeneralText(c.v), c.want) << c.v;
    }
}

// The 15-digit rounding where it turns: a 16th digit of 4 keeps the 15th, 5
// and 6 raise it, below and above ten (where the zero prefix comes in).
TEST(NumberText, SixteenthDigitDecidesTheRounding) {
    const struct {
        float v;
        const char* exact; // the float's exact value, for the reader
        const char* want;
    } cases[] = {
        {32.6667f, "32.666698455810546875", "32.6666984558105"},
        {32.3333f, "32.333301544189453125", "32.3333015441895"},
        {10.8f, "10.80000019073486328125", "10.8000001907349"},
        {0.4f, "0.4000000059604644775390625", "00.400000005960464"},
        {1.2f, "1.2000000476837158203125", "01.20000004768372"},
        {4.2f, "4.19999980926513671875", "04.19999980926514"},
        // Exactly half way: upwards, also from an even 15th digit.
        {0.001010894775390625f, "0.001010894775390625", "00.00101089477539063"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberText(c.v), c.want) << c.exact;
    }
}

TEST(NumberText, UsesTheGivenDecimalSeparator) {
    EXPECT_EQ(NumberText(9.5f, ','), "09,5");
    EXPECT_EQ(GeneralText(8.3333f, ','), "8,33329963684082");
}

TEST(Coefficient, FourDecimalsReadBackAsFloat) {
    const struct {
        float points, words;
        const char* want; // as number text
    } cases[] = {
        {25, 3, "08.33329963684082"},
        {100, 6, "16.6667003631592"},
        {19, 2, "09.5"},
        {20, 1, "20"},
        {0, 1, "00"},
        {150, 9, "16.6667003631592"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberText(ComputeCoefficient(c.points, c.words)), c.want)
            << c.points << "/" << c.words;
    }
}

TEST(Coefficient, RoundsHalvesUp) {
    // 0.03125 has an exact half at the fifth decimal.
    EXPECT_EQ(ComputeCoefficient(1, 32), 0.0313f);
    EXPECT_EQ(ComputeCoefficient(25, 3), 8.3333f);
    EXPECT_EQ(ComputeCoefficient(2, 3), 0.6667f);
}

TEST(FoldIndex, SumsDigits) {
    const struct {
        int i, want;
    } cases[] = {{845, 17}, {1171, 10}, {599, 23}, {23, 5}, {25, 7}, {9, 9}, {10, 1}, {0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(FoldIndex(c.i), c.want) << c.i;
    }
}
