// SPDX-License-Identifier: MIT
// The line unscrambler on any text. Properties: a text it accepts scrambles
// back to itself (in upper case), and any bytes scrambled unscramble back.
#include "check.h"
#include "core/cp1251.h"
#include "core/line_scramble.h"

#include <cstddef>
#include <cstdint>

using namespace zunt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes input(reinterpret_cast<const char*>(data), size);
    try {
        const Bytes plain = UnscrambleLine(input);
        FUZZ_CHECK(plain.size() * 2 == input.size());
        FUZZ_CHECK(ScrambleLine(plain) == UpperHex(input));
    } catch (const ConversionError&) {
        // Not pairs of hexadecimal digits: refused, never half read.
    }
    const Bytes scrambled = ScrambleLine(input);
    FUZZ_CHECK(scrambled.size() == 2 * input.size());
    FUZZ_CHECK(UnscrambleLine(scrambled) == input);
    return 0;
}
