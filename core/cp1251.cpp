// SPDX-License-Identifier: MIT
#include "core/cp1251.h"

namespace zunt::cp1251 {

std::uint8_t ToUpper(std::uint8_t b) {
    // Both ranges lie 0x20 above their capitals: 0x61 gives 0x41, and 0xE0 gives 0xC0.
    if ((b >= 'a' && b <= 'z') || b >= 0xE0) {
        return static_cast<std::uint8_t>(b - 0x20);
    }
    return b;
}

Bytes ToUpper(const Bytes& text) {
    Bytes out = text;
    for (char& c : out) {
        c = static_cast<char>(ToUpper(static_cast<std::uint8_t>(c)));
    }
    return out;
}

bool IsLatinLetter(std::uint8_t b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

bool IsDigit(std::uint8_t b) {
    return b >= '0' && b <= '9';
}

bool IsCyrillicLetter(std::uint8_t b) {
    return b >= 0xC0;
}

bool IsBulgarianCapital(std::uint8_t b) {
    return b >= 0xC0 && b <= 0xDF && b != 0xDB && b != 0xDD;
}

bool IsAllowedPasswordChar(std::uint8_t b) {
    return !IsLatinLetter(b) && !IsDigit(b) && !IsCyrillicLetter(b);
}

} // namespace zunt::cp1251
