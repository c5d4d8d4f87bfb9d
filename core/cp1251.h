// SPDX-License-Identifier: MIT
#pragma once
// Windows-1251 byte helpers. The rules compare letters as bytes after
// upper-casing by 0x20 (Latin a-z, Cyrillic а-я).
#include "core/types.h"

namespace zunt::cp1251 {

// a-z -> A-Z and а-я (0xE0-0xFF) -> А-Я (0xC0-0xDF); every other byte unchanged.
std::uint8_t ToUpper(std::uint8_t b);
Bytes ToUpper(const Bytes& text);

bool IsLatinLetter(std::uint8_t b);    // A-Z, a-z
bool IsDigit(std::uint8_t b);          // 0-9
bool IsCyrillicLetter(std::uint8_t b); // 0xC0-0xFF (А-я)
// Letters of the 30-letter Bulgarian keyboard, upper case: 0xC0-0xDF without Ы and Э.
bool IsBulgarianCapital(std::uint8_t b);
// A password character must be none of: Latin letter, digit, byte 0xC0-0xFF.
bool IsAllowedPasswordChar(std::uint8_t b);

} // namespace zunt::cp1251
