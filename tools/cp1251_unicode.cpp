// SPDX-License-Identifier: MIT
#include "tools/cp1251_unicode.h"

#include <array>
#include <cstdio>

namespace zunt::cp1251 {
namespace {

// Converts text between Windows-1251 and UTF-8 one character at a time, with the Unicode code
// point as the step between. ToUtf8 looks up each byte with ToUnicode and writes it with Utf8Of;
// FromUtf8 decodes and checks a sequence, then asks FromUnicode for the byte. Both directions read
// the same table, so a change to an entry reaches both. The first byte or character that cannot be
// converted ends the conversion with an EncodingError carrying its position.
constexpr char32_t NoCharacter = 0;

// Characters of bytes 0x80-0xBF; 0xC0-0xFF are U+0410-U+044F in order.
constexpr std::array<char32_t, 64> UpperBlock = {
    // 0x80
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, //
    // 0x90
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,      //
    NoCharacter, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, //
    // 0xA0
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, //
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, //
    // 0xB0
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, //
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, //
};

std::string HexByte(std::uint8_t b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", b);
    return buf;
}

// Four digits are the least, not the most: U+0416, but U+1F600.
std::string CodePoint(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

} // namespace

std::optional<char32_t> ToUnicode(std::uint8_t b) {
    if (b < 0x80)
        return b;
    // 0xC0 gives U+0410 and 0xFF gives U+0410 + 0x3F = U+044F.
    if (b >= 0xC0)
        return char32_t{0x0410} + (b - 0xC0);
    // Only 0x80-0xBF gets this far, which keeps the index within 0-63.
    const char32_t c = UpperBlock[b - 0x80];
    if (c == NoCharacter)
        return std::nullopt;
    return c;
}

std::optional<std::uint8_t> FromUnicode(char32_t c) {
    if (c < 0x80)
        return static_cast<std::uint8_t>(c);
    if (c >= 0x0410 && c <= 0x044F)
        return static_cast<std::uint8_t>(0xC0 + (c - 0x0410));
    // The index is the byte less 0x80: U+20AC stands at index 8 and gives 0x88.
    for (std::size_t i = 0; i < UpperBlock.size(); ++i) {
        if (UpperBlock[i] != NoCharacter && UpperBlock[i] == c)
            return static_cast<std::uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

std::string Utf8Of(char32_t c) {
    // A surrogate or a value past the last code point becomes U+FFFD, which then takes the
    // three-byte branch.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+0416 splits into 0x10 and 0x16 and becomes D0 96.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string ToUtf8(const Bytes& text) {
    std::string out;
    // Two bytes hold a Cyrillic letter; signs such as U+20AC take three, so the string may still
    // grow.
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        const auto c = ToUnicode(b);
        if (!c)
            throw EncodingError("byte " + HexByte(b) + " has no character in Windows-1251", i + 1);
        out += Utf8Of(*c);
    }
    return out;
}

Bytes FromUtf8(const std::string& text) {
    Bytes out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        const auto lead = static_cast<std::uint8_t>(text[i]);
        char32_t c = 0;
        int follow = 0;
        // The smallest code point that needs this many bytes, kept to refuse overlong forms: C0 80
        // decodes to 0, which is below 0x80.
        char32_t least = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            c = lead & 0x1F;
            follow = 1;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            c = lead & 0x0F;
            follow = 2;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            c = lead & 0x07;
            follow = 3;
            least = 0x10000;
        } else {
            // A continuation byte without a lead (0x80-0xBF) and 0xF8-0xFF end here.
            throw EncodingError("invalid UTF-8 (byte " + HexByte(lead) + ")", start + 1);
        }
        ++i;
        for (int k = 0; k < follow; ++k, ++i) {
            // The length is tested first, so a sequence cut off by the end of the text is not read
            // past it. The error points at the lead byte.
            if (i >= text.size() || (static_cast<std::uint8_t>(text[i]) & 0xC0) != 0x80)
                throw EncodingError("invalid UTF-8 (incomplete sequence starting with byte " +
                                        HexByte(lead) + ")",
                                    start + 1);
            // Each following byte adds six bits: for D0 96, 0x10 << 6 | 0x16 is 0x416.
            c = (c << 6) | (static_cast<std::uint8_t>(text[i]) & 0x3F);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            throw EncodingError("invalid UTF-8 (overlong or out-of-range sequence)", start + 1);
        const auto b = FromUnicode(c);
        if (!b)
            throw EncodingError("character " + Utf8Of(c) + " (" + CodePoint(c) +
                                    ") has no Windows-1251 form",
                                start + 1);
        out += static_cast<char>(*b);
    }
    return out;
}

} // namespace zunt::cp1251
