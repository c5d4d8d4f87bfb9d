// SPDX-License-Identifier: MIT
#include "core/line_scramble.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

using namespace zunt;

namespace {

Bytes AllBytes(std::size_t length) {
    Bytes b;
    for (std::size_t i = 0; i < length; ++i) {
        b.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    }
    return b;
}

} // namespace

TEST(LineScramble, RoundTrips) {
    const Bytes cases[] = {
        "",
        "A",
        "HELLO",
        "\xCA\xCE\xD2\xCA\xC0",                              // КОТКА
        "08.33329963684082$^$25^*^03$^$Ann",                 // a high-score line
        "08.33329963684082$^$25^*^03$^$A name that is long", // crosses position 50
        AllBytes(49),
        AllBytes(50),
        AllBytes(51),
        AllBytes(256),
    };
    for (const Bytes& plain : cases) {
        const Bytes s = ScrambleLine(plain);
        ASSERT_EQ(s.size(), plain.size() * 2);
        EXPECT_EQ(s.find_first_not_of("0123456789ABCDEF"), Bytes::npos) << s;
        EXPECT_EQ(UnscrambleLine(s), plain);
    }
}

// Lines as they stand in the word lists and high-score files of every player.
// Written out here, not built from the key table: a changed key byte must fail,
// since the files already on disk would then read as junk.
TEST(LineScramble, FixedVectors) {
    const struct {
        Bytes plain;
        Bytes scrambled;
    } cases[] = {
        {"gallows", "3D72AB42FE73CB"},
        {"\xEA\xEE\xF2\xEA\xE0", "B0FD35C471"}, // котка
        {"hello-world", "3276AB42FE29CF028057EC"},
        {"08.33329963684082$^$25^*^03$^$Ann",
         "6A2BE91DA2378A54CB0DBB7124D1409104F05146A910907B24D027991DAB6B9807"},
        // 59 bytes: every key byte is used, and the key starts again at 50.
        {"16.6667003631592$^$100^*^06$^$\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2 \xEE\xF2 "
         "\xD1\xEE\xF4\xE8\xFF, \xF1\xF2\xE0\xFF 12", // Иван Петров от София, стая 12
         "6B25E918A7328F5DC208BE742DD0499B128A2B53AB15907B24D022991DABE21489E6F19746CC35F99ECB78D3"
         "6D63E62E8D61763336DC71FB985CC0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScrambleLine(c.plain), c.scrambled) << c.plain;
        EXPECT_EQ(UnscrambleLine(c.scrambled), c.plain) << c.scrambled;
    }
}

TEST(LineScramble, KeyWrapsAroundAfterFiftyBytes) {
    // The same byte at positions i and i + 50 scrambles to the same pair.
    const Bytes plain(120, 'Q');
    const Bytes s = ScrambleLine(plain);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(s.substr(2 * i, 2), s.substr(2 * (i + 50), 2)) << i;
        EXPECT_EQ(s.substr(2 * i, 2), s.substr(2 * (i + 100), 2)) << i;
    }
}

TEST(LineScramble, EachPairIsByteXorKey) {
    const Bytes s = ScrambleLine(Bytes(3, '\0'));
    char want[7];
    std::snprintf(want, sizeof want, "%02X%02X%02X", LineKey[0], LineKey[1], LineKey[2]);
    EXPECT_EQ(s, want);
}

TEST(LineScramble, AcceptsLowerCaseDigits) {
    Bytes s = ScrambleLine("Word list line");
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(UnscrambleLine(s), "Word list line");
}

TEST(LineScramble, RefusesBadText) {
    const Bytes good = ScrambleLine("ABCD");
    const Bytes cases[] = {
        good.substr(0, 7),                         // odd length: the last digit has no partner
        "0",                                       //
        "G0",                                      // not hexadecimal
        good + "0x",                               // bad pair at the end
        "1 " + good,                               // blank inside a pair
        good.substr(0, 2) + "-1" + good.substr(4), //
    };
    for (const Bytes& bad : cases) {
        EXPECT_THROW(UnscrambleLine(bad), ConversionError) << bad;
    }
}
