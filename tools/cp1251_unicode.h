// SPDX-License-Identifier: MIT
#pragma once
// Windows-1251 <-> Unicode for the word-list tool: the lower half is ASCII, the
// upper half (0x80-0xFF) holds the Cyrillic letters and the typographic
// signs of the code page. Byte 0x98 has no character.
#include "core/types.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace zunt::cp1251 {

// The character of a byte; nothing for 0x98.
std::optional<char32_t> ToUnicode(std::uint8_t b);

// The byte of a character; nothing when the code page has no form for it.
std::optional<std::uint8_t> FromUnicode(char32_t c);

// Raised by the text conversions; column is the 1-based byte position in the
// input text.
class EncodingError : public std::runtime_error {
public:
    EncodingError(const std::string& what, std::size_t column)
        : std::runtime_error(what), column_(column) {}
    std::size_t column() const { return column_; }

private:
    std::size_t column_;
};

// Windows-1251 bytes -> UTF-8. Throws EncodingError for byte 0x98.
std::string ToUtf8(const Bytes& text);

// UTF-8 -> Windows-1251 bytes. Throws EncodingError for malformed UTF-8
// (overlong forms, surrogates, truncated or stray sequences) and for a
// character that has no Windows-1251 form.
Bytes FromUtf8(const std::string& text);

// One character as UTF-8 (U+FFFD for a value that is no character).
std::string Utf8Of(char32_t c);

} // namespace zunt::cp1251
