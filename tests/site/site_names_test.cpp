// SPDX-License-Identifier: MIT
// Names no one can mistake for another: the skeletons of look-alikes and the
// faults that refuse a name whatever names exist.
#include "names.h"
#include "text.h"

#include <gtest/gtest.h>

#include <string>

namespace zs = zunt::site;

namespace {

// Letter case never tells two names apart: every letter of Windows-1251 has
// the skeleton of its other case.
TEST(NameSkeleton, LetterCaseIsFolded) {
    for (int b = 0x20; b < 0x100; ++b) {
        const std::string one(1, static_cast<char>(b));
        const std::string folded = zs::foldCase(one);
        EXPECT_EQ(zs::nameSkeleton(one), zs::nameSkeleton(folded)) << std::hex << b;
    }
    // The letters foldCase leaves alone: Ѓ ѓ, Љ љ, Ў ў, Ї ї, І і.
    for (const auto& [upper, lower] :
         {std::pair{"\x81", "\x83"}, std::pair{"\x8A", "\x9A"}, std::pair{"\xA1", "\xA2"},
          std::pair{"\xAF", "\xBF"}, std::pair{"\xB2", "\xB3"}}) {
        EXPECT_EQ(zs::nameSkeleton(upper), zs::nameSkeleton(lower)) << upper;
    }
}

TEST(NameSkeleton, LookAlikesShareTheirSkeletonAndOthersDoNot) {
    struct Case {
        std::string a;
        std::string b;
        bool alike;
    };
    const Case cases[] = {
        {"Champion", "\xD1hampion", true}, // Cyrillic С
        {"COP", "\xD1\xCE\xD0", true},     // "СОР"
        {"cop", "\xF1\xEE\xF0", true},     // "сор"
        {"BOX", "\xC2\xCE\xD5", true},     // "ВОХ"
        {"HEY", "\xCD\xC5\xD3", true},     // "НЕУ": upper-case look-alikes
        {"Ivan", "lvan", true},            // I and l
        {"Ivan", "1van", true},            // and 1
        {"Ivan", "\xB2van", true},         // and the Ukrainian І
        {"Tom", "Torn", true},             // rn for m
        {"OTTO", "0TT0", true},            // 0 for O
        {"Ann Lee", "Ann\xA0Lee", true},   // a no-break space for a blank
        {"\xD2\xEE\xEC", "Tom", true},     // "Том", its м the small capital M
        {"Bob", "Rob", false},
        {"Ivan", "Ivana", false},
        {"Ann", "Anna", false},
        {"\xC8\xE2\xE0\xED", "\xC9\xE2\xE0\xED", false}, // "Иван", "Йван"
        {"\xC5\xEB\xE0", "\xA8\xEB\xE0", false},         // "Ела", "Ёла"
        {"3", "\xC7", true},                             // З for 3
        {"6", "b", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zs::nameSkeleton(c.a) == zs::nameSkeleton(c.b), c.alike) << c.a << " / " << c.b;
    }
}

TEST(NameFault, MixedLetterlessAndDoubleBlankNamesAreRefused) {
    struct Case {
        std::string name;
        zs::NameFault fault;
    };
    const Case cases[] = {
        {"Champion", zs::NameFault::None},
        {"\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2", zs::NameFault::None}, // "Иван Петров"
        {"Ivan 2", zs::NameFault::None},
        {"007", zs::NameFault::None},
        {"a.b-c_d", zs::NameFault::None},
        {"\xD1hampion", zs::NameFault::MixedScripts},
        {"Ivan \xCF\xE5\xF2\xF0\xEE\xE2", zs::NameFault::MixedScripts},
        {"\x8A"
         "a",
         zs::NameFault::MixedScripts}, // Serbian Љ beside a Latin a
        {"...", zs::NameFault::NoLetterOrDigit},
        {"-_-", zs::NameFault::NoLetterOrDigit},
        {"\xA0", zs::NameFault::NoLetterOrDigit},
        {"", zs::NameFault::NoLetterOrDigit},
        {"Ann  Lee", zs::NameFault::DoubleBlank},
        {"Ann \xA0Lee", zs::NameFault::DoubleBlank},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zs::nameFault(c.name), c.fault) << c.name;
    }
}

} // namespace
