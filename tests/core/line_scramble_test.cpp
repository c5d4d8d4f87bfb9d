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
