// SPDX-License-Identifier: MIT
#include "core/line_scramble.h"

#include <array>
#include <cstdint>

namespace zunt {

const std::array<std::uint8_t, 50> LineKey = {
    0x5A, 0x13, 0xC7, 0x2E, 0x91, 0x04, 0xB8, 0x6D, 0xF2, 0x3B, //
    0x88, 0x47, 0x1C, 0xE5, 0x70, 0xA9, 0x36, 0xD4, 0x0F, 0x62, //
    0x9B, 0x25, 0xCE, 0x51, 0x7A, 0xE0, 0x14, 0xBD, 0x43, 0x8F, //
    0x2A, 0xF6, 0x69, 0x0B, 0xD1, 0x58, 0xA3, 0x3E, 0xC5, 0x17, //
    0x7C, 0xEB, 0x96, 0x21, 0x4D, 0xB2, 0x08, 0xDA, 0x65, 0x9E, //
};

namespace {

// The value of every byte as a hexadecimal digit, -1 for the others.
constexpr std::array<std::int8_t, 256> HexValues = [] {
    std::array<std::int8_t, 256> v{};
    // Entries start as zero, which would pass for the digit 0, so every byte is first marked
    // invalid.
    v.fill(-1);
    for (int c = '0'; c <= '9'; ++c)
        v[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        v[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c)
        v[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
    return v;
}();

int HexValue(char c) {
    // The cast keeps bytes from 0x80 up from becoming a negative index where char is signed.
    return HexValues[static_cast<unsigned char>(c)];
}

} // namespace

Bytes ScrambleLine(const Bytes& plain) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    Bytes out;
    out.reserve(plain.size() * 2);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // Byte 0x41 at position 0 gives 0x41 ^ 0x5A = 0x1B, written as "1B".
        const auto v = static_cast<std::uint8_t>(static_cast<std::uint8_t>(plain[i]) ^
                                                 LineKey[i % LineKey.size()]);
        out.push_back(Digits[v >> 4]);
        out.push_back(Digits[v & 0x0F]);
    }
    return out;
}

Bytes UnscrambleLine(const Bytes& scrambled) {
    if (scrambled.size() % 2 != 0) {
        throw ConversionError("'" + scrambled + "' has an odd number of hexadecimal digits");
    }
    Bytes out(scrambled.size() / 2, '\0');
    for (std::size_t k = 0, key = 0; k < out.size(); ++k) {
        const int hi = HexValue(scrambled[2 * k]);
        const int lo = HexValue(scrambled[2 * k + 1]);
        if (hi < 0 || lo < 0) {
            throw ConversionError("'" + scrambled.substr(2 * k, 2) +
                                  "' is not a valid hexadecimal number");
        }
        // The same XOR undoes ScrambleLine: "1B" at the start gives 0x1B ^ 0x5A = 0x41. key runs
        // in step with k % 50.
        out[k] = static_cast<char>((hi << 4 | lo) ^ LineKey[key]);
        if (++key == LineKey.size())
            key = 0;
    }
    return out;
}

} // namespace zunt
