// SPDX-License-Identifier: MIT
// The tools' decoder on any text, and the encoder on any UTF-8 text.
// Properties: every line is either decoded or reported, in order, and the
// decoded text encodes back to the lines it came from; a text the encoder
// takes decodes back to the same lines.
#include "check.h"
#include "core/file_io.h"
#include "tools/words_tool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace zunt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes input(reinterpret_cast<const char*>(data), size);
    const std::vector<Bytes> lines = SplitLines(input);
    const words::DecodedLines decoded = words::DecodeReadableLines(input);

    Bytes readable;
    std::size_t next = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (next < decoded.Problems.size() && decoded.Problems[next].Line == n + 1) {
            FUZZ_CHECK(!decoded.Problems[next].Reason.empty());
            ++next;
        } else {
            readable += UpperHex(lines[n]) + "\r\n";
        }
    }
    FUZZ_CHECK(next == decoded.Problems.size()); // every problem names a line, in order
    FUZZ_CHECK(
        static_cast<std::size_t>(std::count(decoded.Text.begin(), decoded.Text.end(), '\n')) +
            decoded.Problems.size() ==
        lines.size());
    FUZZ_CHECK(words::EncodeLines(decoded.Text) == readable);
    try {
        FUZZ_CHECK(words::DecodeLines(input) == decoded.Text);
        FUZZ_CHECK(decoded.Problems.empty());
    } catch (const words::LineError& e) {
        FUZZ_CHECK(!decoded.Problems.empty() && e.line() == decoded.Problems.front().Line);
    }

    // The other way: UTF-8 lines in, scrambled lines out, and back.
    try {
        const Bytes scrambled = words::EncodeLines(input);
        Bytes text = input.rfind("\xEF\xBB\xBF", 0) == 0 ? input.substr(3) : input;
        Bytes expected;
        for (const Bytes& l : SplitLines(text))
            expected += l + "\n";
        FUZZ_CHECK(words::DecodeLines(scrambled) == expected);
    } catch (const words::LineError&) {
        // A character without a Windows-1251 form.
    }
    return 0;
}
