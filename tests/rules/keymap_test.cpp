// SPDX-License-Identifier: MIT
#include "rules/keymap.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace zunt;

// Compares the letter-button table with a written-out copy of its rows and checks the two lookups
// over it, by letter byte and by bar number. The last test covers the separate step that turns a
// typed byte into a capital of the round's language, or into no value. Letters are single bytes:
// ASCII for English and Windows-1251 for Cyrillic, where 0xC0 to 0xDF are the capitals А to Я and
// 0xE0 to 0xFF their small forms.
TEST(LetterButtons, TableOfButtons) {
    // Letter, bar, image index, one row per button in the table's order.
    const struct {
        std::uint8_t letter;
        int bar, index;
    } want[] = {
        {'A', 1, 0},  {'B', 1, 1},  {'C', 1, 2},  {'D', 1, 3},  {'E', 1, 4},  {'F', 1, 5},
        {'G', 1, 6},  {'H', 1, 7},  {'I', 1, 8},  {'J', 1, 9},  {'K', 1, 10}, {'L', 1, 11},
        {'M', 1, 12}, {'N', 1, 13}, {'O', 2, 0},  {'P', 2, 1},  {'Q', 2, 2},  {'R', 2, 3},
        {'S', 2, 4},  {'T', 2, 5},  {'U', 2, 6},  {'V', 2, 7},  {'W', 2, 8},  {'X', 2, 9},
        {'Y', 2, 10}, {'Z', 2, 11}, {0xC0, 3, 0}, {0xC1, 3, 1}, {0xC2, 3, 2}, {0xC3, 3, 3},
        {0xC4, 3, 4}, {0xC5, 3, 5}, {0xC6, 3, 6}, {0xC7, 3, 7}, {0xC8, 3, 8}, {0xC9, 3, 9},
        {0xCA, 4, 0}, {0xCB, 4, 1}, {0xCC, 4, 2}, {0xCD, 4, 3}, {0xCE, 4, 4}, {0xCF, 4, 5},
        {0xD0, 4, 6}, {0xD1, 4, 7}, {0xD2, 4, 8}, {0xD3, 4, 9}, {0xD4, 5, 0}, {0xD5, 5, 1},
        {0xD6, 5, 2}, {0xD7, 5, 3}, {0xD8, 5, 4}, {0xD9, 5, 5}, {0xDA, 5, 6}, {0xDC, 5, 7},
        {0xDE, 5, 8}, {0xDF, 5, 9},
    };
    // Fatal on purpose: the loop runs to the size of LetterButtons, so a longer table would index
    // past the end of want.
    ASSERT_EQ(std::size(want), LetterButtons.size());
    for (std::size_t k = 0; k < LetterButtons.size(); ++k) {
        const LetterButton& b = LetterButtons[k];
        const std::string name = "button " + std::to_string(k);
        EXPECT_EQ(b.Letter, want[k].letter) << name;
        EXPECT_EQ(b.Bar, want[k].bar) << name;
        EXPECT_EQ(b.ImageIndex, want[k].index) << name;
        // Compares addresses, so the lookup must return the table's own row and not an equal one
        // elsewhere. A letter listed twice would fail here for one of its rows.
        EXPECT_EQ(FindButton(b.Letter), &b) << name;
    }
}

TEST(LetterButtons, BarsHoldTheirButtonsInOrder) {
    const std::size_t sizes[] = {14, 12, 10, 10, 10};
    for (int bar = 1; bar <= 5; ++bar) {
        const auto buttons = ButtonsOfBar(bar);
        ASSERT_EQ(buttons.size(), sizes[bar - 1]) << bar;
        for (std::size_t k = 0; k < buttons.size(); ++k) {
            EXPECT_EQ(buttons[k].Bar, bar);
            // The image index restarts at 0 in each bar: 'O' is row 14 of the table but index 0 of
            // bar 2.
            EXPECT_EQ(buttons[k].ImageIndex, static_cast<int>(k));
        }
    }
    EXPECT_TRUE(ButtonsOfBar(0).empty());
    EXPECT_TRUE(ButtonsOfBar(6).empty());
}

TEST(LetterButtons, NoButtonForYeryEOrOtherBytes) {
    // 0xDB and 0xDD are capitals that MapTypedKey still accepts in a Bulgarian round, so a typed
    // letter may have no button and callers must expect null. 'a' fails because FindButton does
    // not fold case.
    for (int b : {0xDB, 0xDD, 0xE0, int('a'), int('1'), int(' '), int('-'), 0x00}) {
        EXPECT_EQ(FindButton(static_cast<std::uint8_t>(b)), nullptr) << b;
    }
}

TEST(KeyMapping, TypedCharactersOfEachLanguage) {
    constexpr auto En = Language::English;
    constexpr auto Bg = Language::Bulgarian;
    const struct {
        std::uint8_t typed;
        Language language;
        int want; // -1: ignored
    } cases[] = {
        {'c', En, 'C'},   {'C', En, 'C'},   {'a', En, 'A'},   {'z', En, 'Z'},   {'Z', En, 'Z'},
        {'@', En, -1},    {'[', En, -1},    {'`', En, -1},    {'{', En, -1},    {'5', En, -1},
        {' ', En, -1},    {0x1B, En, -1},   {13, En, -1},     {8, En, -1},      {0xE0, En, -1},
        {0xC0, En, -1},   {0xE0, Bg, 0xC0}, {0xC0, Bg, 0xC0}, {0xFF, Bg, 0xDF}, {0xDF, Bg, 0xDF},
        {0xFB, Bg, 0xDB}, {0xDB, Bg, 0xDB}, {0xFD, Bg, 0xDD}, {0xDD, Bg, 0xDD}, {'a', Bg, -1},
        {'A', Bg, -1},    {0xB8, Bg, -1},   {0xA8, Bg, -1},   {0xBF, Bg, -1},   {'1', Bg, -1},
        {0x1B, Bg, -1},   {'-', Bg, -1},
    };
    for (const auto& c : cases) {
        const auto got = MapTypedKey(c.typed, c.language);
        SCOPED_TRACE(std::to_string(c.typed) +
                     (c.language == En ? " in an English round" : " in a Bulgarian round"));
        if (c.want < 0) {
            EXPECT_FALSE(got.has_value());
        } else {
            // Stops before the dereference below when no value came back; this also skips the
            // remaining cases.
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, c.want);
        }
    }
}
