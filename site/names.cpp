// SPDX-License-Identifier: MIT
#include "names.h"

namespace zunt::site {
namespace {

// The skeleton of each Windows-1251 byte. Made from Unicode's confusable
// prototypes (ICU's uspoof skeletons) of the character's lower- and
// upper-case forms: characters whose forms share a prototype fall into one
// class, written as its least code point, and a class whose one character
// stands for several (m for "rn", Ю for "IO") is written as those. So Latin
// and Cyrillic look-alikes, 0 and O, 1, I and l, and a no-break space and a
// blank share their skeleton.
// clang-format off
constexpr const char* kSkeleton[256] = {
"\x00", "\x01", "\x02", "\x03", "\x04", "\x05", "\x06", "\x07",
"\x08", "\x09", "\x0A", "\x0B", "\x0C", "\x0D", "\x0E", "\x0F",
"\x10", "\x11", "\x12", "\x13", "\x14", "\x15", "\x16", "\x17",
"\x18", "\x19", "\x1A", "\x1B", "\x1C", "\x1D", "\x1E", "\x1F",
"\x20", "!", "''", "#", "$", "\xC2\xBA/\xE2\x82\x80", "&", "'",
"(", ")", "*", "+", ",", "-", ".", "/",
"O", "L", "2", "3", "4", "5", "B\xCC\x84", "7",
"8", "9", ":", ";", "<", "=", ">", "?",
"@", "A", "B", "C", "D", "E", "F", "G",
"H", "L", "J", "K", "L", "RN", "N", "O",
"P", "Q", "R", "S", "T", "U", "V", "W",
"X", "Y", "Z", "[", "\x5C", "]", "^", "_",
"'", "A", "B", "C", "D", "E", "F", "G",
"H", "L", "J", "K", "L", "RN", "N", "O",
"P", "Q", "R", "S", "T", "U", "V", "W",
"X", "Y", "Z", "{", "L", "}", "~", "\x7F",
"\xD0\x82", "R\xCC\x81", ",", "R\xCC\x81", "\xE2\x80\x9E", "...", "\xE2\x80\xA0", "\xE2\x80\xA1",
"\xEA\x9E\x92", "\xC2\xBA/\xE2\x82\x80\xE2\x82\x80", "\xD0\x89", "<", "\xD0\x8A", "K\xCC\x81", "H\xCC\xB5", "\xD0\x8F",
"\xD0\x82", "'", "'", "''", "''", "\xC2\xB7", "-", "\xE3\x83\xBC",
"\xEF\xBF\xBD", "\xE2\x84\xA2", "\xD0\x89", ">", "\xD0\x8A", "K\xCC\x81", "H\xCC\xB5", "\xD0\x8F",
"\x20", "Y\xCC\x86", "Y\xCC\x86", "J", "\xC2\xA4", "R'", "\xC2\xA6", "\xC2\xA7",
"E\xCC\x88", "\xC2\xA9", "\xEA\x9E\x92", "\xC2\xAB", "\xC2\xAC", "\xC2\xAD", "\xC2\xAE", "L\xCC\x88",
"\xC2\xB0", "\xC2\xB1", "L", "L", "R'", "RN", "\xC2\xB6", "\xC2\xB7",
"E\xCC\x88", "NO", "\xEA\x9E\x92", "\xC2\xBB", "J", "S", "S", "L\xCC\x88",
"A", "B\xCC\x84", "B", "R", "\xD0\x94", "E", "\xD0\x96", "3",
"\xD0\x98", "\xD0\x98\xCC\x86", "K", "\xC9\x85", "RN", "H", "O", "\xCE\xA0",
"P", "C", "T", "Y", "\xC9\xB8", "X", "\xD0\xA6", "\xD0\xA7",
"\xD0\xA8", "\xD0\xA9", "\xCB\x89" "B", "BL", "B", "\xD0\xAD", "LO", "\xD0\xAF",
"A", "B\xCC\x84", "B", "R", "\xD0\x94", "E", "\xD0\x96", "3",
"\xD0\x98", "\xD0\x98\xCC\x86", "K", "\xC9\x85", "RN", "H", "O", "\xCE\xA0",
"P", "C", "T", "Y", "\xC9\xB8", "X", "\xD0\xA6", "\xD0\xA7",
"\xD0\xA8", "\xD0\xA9", "\xCB\x89" "B", "BL", "B", "\xD0\xAD", "LO", "\xD0\xAF",
};
// clang-format on

bool isLatinLetter(unsigned char b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// Every Cyrillic letter of Windows-1251, the Serbian, Macedonian, Ukrainian
// and Belarusian ones included.
bool isCyrillicLetter(unsigned char b) {
    if (b >= 0xC0) {
        return true;
    }
    switch (b) {
    case 0x80:
    case 0x81:
    case 0x83:
    case 0x8A:
    case 0x8C:
    case 0x8D:
    case 0x8E:
    case 0x8F:
    case 0x90:
    case 0x9A:
    case 0x9C:
    case 0x9D:
    case 0x9E:
    case 0x9F:
    case 0xA1:
    case 0xA2:
    case 0xA3:
    case 0xA5:
    case 0xA8:
    case 0xAA:
    case 0xAF:
    case 0xB2:
    case 0xB3:
    case 0xB4:
    case 0xB8:
    case 0xBA:
    case 0xBC:
    case 0xBD:
    case 0xBE:
    case 0xBF:
        return true;
    default:
        return false;
    }
}

bool isBlankByte(unsigned char b) {
    return b == ' ' || b == 0xA0;
}

} // namespace

NameFault nameFault(std::string_view name) {
    bool latin = false;
    bool cyrillic = false;
    bool digit = false;
    bool blankBefore = false;
    for (char ch : name) {
        const auto b = static_cast<unsigned char>(ch);
        const bool blank = isBlankByte(b);
        if (blank && blankBefore) {
            return NameFault::DoubleBlank;
        }
        blankBefore = blank;
        latin = latin || isLatinLetter(b);
        cyrillic = cyrillic || isCyrillicLetter(b);
        digit = digit || (b >= '0' && b <= '9');
    }
    if (latin && cyrillic) {
        return NameFault::MixedScripts;
    }
    if (!latin && !cyrillic && !digit) {
        return NameFault::NoLetterOrDigit;
    }
    return NameFault::None;
}

std::string nameSkeleton(std::string_view name) {
    std::string out;
    out.reserve(name.size() * 2);
    for (char ch : name) {
        out += kSkeleton[static_cast<unsigned char>(ch)];
    }
    return out;
}

} // namespace zunt::site
