// SPDX-License-Identifier: MIT
#include "core/cp1251.h"

#include <gtest/gtest.h>

using namespace zunt;

TEST(Cp1251, UpperCasesLatinAndCyrillicOnly) {
    // a-z and а-я move down by 0x20; capitals, digits, signs and the
    // 0x80-0xBF range stay as they are.
    const Bytes in = "az AZ 09-\xE0\xFF\xC0\xDF\xB8\xA8";
    const Bytes want = "AZ AZ 09-\xC0\xDF\xC0\xDF\xB8\xA8";
    EXPECT_EQ(cp1251::ToUpper(in), want);
}

TEST(Cp1251, BulgarianCapitalsExcludeYeryAndE) {
    int count = 0;
    for (int b = 0; b < 256; ++b) {
        count += cp1251::IsBulgarianCapital(static_cast<std::uint8_t>(b)) ? 1 : 0;
    }
    // The capitals 0xC0 to 0xDF are 32 bytes; without 0xDB and 0xDD, 30 remain.
    EXPECT_EQ(count, 30);
    EXPECT_FALSE(cp1251::IsBulgarianCapital(0xDB));
    EXPECT_FALSE(cp1251::IsBulgarianCapital(0xDD));
    EXPECT_FALSE(cp1251::IsBulgarianCapital(0xE0));
}

TEST(Cp1251, PasswordCharacters) {
    // Where char is signed, '\xB8' is negative; the std::uint8_t loop variable turns it back into
    // 0xB8.
    for (std::uint8_t b : {'#', '*', ' ', '!', '\xB8', '\xBF'}) {
        EXPECT_TRUE(cp1251::IsAllowedPasswordChar(b)) << int(b);
    }
    for (std::uint8_t b : {'A', 'z', '5', '0', '\xC0', '\xDF', '\xFF'}) {
        EXPECT_FALSE(cp1251::IsAllowedPasswordChar(b)) << int(b);
    }
}
