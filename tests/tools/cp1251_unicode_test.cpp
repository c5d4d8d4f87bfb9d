// SPDX-License-Identifier: MIT
#include "tools/cp1251_unicode.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

namespace {

using zunt::cp1251::EncodingError;
using zunt::cp1251::FromUnicode;
using zunt::cp1251::FromUtf8;
using zunt::cp1251::ToUnicode;
using zunt::cp1251::ToUtf8;

// The C library's own converter, as an independent account of the code page.
std::optional<std::string> SystemToUtf8(std::uint8_t b) {
    // iconv_open takes the target encoding first and the source second, so this descriptor turns
    // CP1251 into UTF-8. It reports failure as the value -1 cast to iconv_t, not as a null
    // pointer.
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    char in[1] = {static_cast<char>(b)};
    char out[8] = {};
    char* inp = in;
    char* outp = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    // iconv moves both pointers on and lowers both counts, so afterwards sizeof out - outLeft is
    // the number of bytes written. For the byte of Я, 0xDF, two of the eight are used and outLeft
    // is 6.
    const std::size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1))
        return std::nullopt;
    return std::string(out, sizeof out - outLeft);
}

TEST(Cp1251Table, EveryByteAgreesWithTheSystemConverter) {
    // SystemToUtf8 returns nullopt both for a missing converter and for a byte it cannot convert.
    // Trying a plain 'A' first tells the two apart.
    ASSERT_TRUE(SystemToUtf8('A').has_value()) << "no CP1251 converter on this system";
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
    // never end.
    for (int b = 0; b < 256; ++b) {
        const auto expected = SystemToUtf8(static_cast<std::uint8_t>(b));
        const auto c = ToUnicode(static_cast<std::uint8_t>(b));
        // 0x98 has no character in Windows-1251. The system's answer for it is not compared, only
        // ToUnicode's refusal.
        if (b == 0x98) {
            EXPECT_FALSE(c.has_value());
            continue;
        }
        ASSERT_TRUE(c.has_value()) << "byte " << b;
        ASSERT_TRUE(expected.has_value()) << "byte " << b;
        EXPECT_EQ(zunt::cp1251::Utf8Of(*c), *expected) << "byte " << b;
        EXPECT_EQ(FromUnicode(*c), static_cast<std::uint8_t>(b)) << "byte " << b;
    }
}

TEST(Cp1251Table, CharactersOutsideTheCodePageHaveNoByte) {
    // C1 control, é, ő, Ѣ, rouble sign, emoji, byte order mark
    for (char32_t c : {0x98, 0xE9, 0x151, 0x462, 0x20BD, 0x1F600, 0xFEFF})
        EXPECT_FALSE(FromUnicode(c).has_value()) << static_cast<unsigned>(c);
}

TEST(Cp1251Text, CyrillicAndSignsSurviveTheRoundTrip) {
    const std::string utf8 = "Ябълка-ЩЪЬ юя № € «» — ё ї";
    const zunt::Bytes bytes = FromUtf8(utf8);
    // One byte per character, spaces and signs included, though the UTF-8 text is longer.
    EXPECT_EQ(bytes.size(), 26u);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]), 0xDF); // Я
    EXPECT_EQ(ToUtf8(bytes), utf8);
}

TEST(Cp1251Text, UndefinedByteIsRefused) {
    try {
        ToUtf8(std::string("ab\x98", 3));
        FAIL() << "byte 0x98 was accepted";
    } catch (const EncodingError& e) {
        EXPECT_EQ(e.column(), 3u);
    }
}

struct BadUtf8 {
    const char* name;
    std::string text;
    // Counted from 1, at the start of the bad sequence and not at the byte that proves it bad:
    // "a\xC0\xAF" gives 2.
    std::size_t column;
};

TEST(Cp1251Text, MalformedOrUnmappableUtf8IsRefusedAtItsColumn) {
    const BadUtf8 cases[] = {
        {"stray continuation byte", "ab\x80", 3},
        {"truncated two-byte form", "ab\xC3", 3},
        {"lead byte followed by ASCII", "\xD0x", 1},
        {"overlong slash", "a\xC0\xAF", 2},
        {"overlong three-byte form", "\xE0\x80\xAF", 1},
        {"surrogate", "\xED\xA0\x80", 1},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 1},
        {"invalid lead byte", "\xFF", 1},
        {"Latin letter with double acute", "caf\xC5\x91", 4},
        {"emoji", "\xF0\x9F\x98\x80", 1},
    };
    for (const auto& c : cases) {
        try {
            FromUtf8(c.text);
            // Not fatal, unlike FAIL, so the remaining cases still run.
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const EncodingError& e) {
            EXPECT_EQ(e.column(), c.column) << c.name;
        }
    }
}

} // namespace
