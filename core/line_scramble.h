// SPDX-License-Identifier: MIT
#pragma once
// The scrambled hexadecimal form of the lines of word lists and high-score files.
#include "core/types.h"

#include <array>
#include <stdexcept>

namespace zunt {

// Fifty key bytes. Plain byte i is combined with LineKey[i % 50]: lines of 50
// bytes and more (long high-score lines) wrap around the table, the same way
// for writer and reader.
extern const std::array<std::uint8_t, 50> LineKey;

// Raised for a pair that is not a hexadecimal number.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Plain bytes -> two upper-case hex digits per byte (byte XOR key).
Bytes ScrambleLine(const Bytes& plain);

// Hex text -> plain bytes. Accepts A-F and a-f. Throws ConversionError for a
// pair that is not hexadecimal, and for a text of odd length (its last digit
// has no partner).
Bytes UnscrambleLine(const Bytes& scrambled);

} // namespace zunt
