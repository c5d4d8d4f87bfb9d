// SPDX-License-Identifier: MIT
// The site's query and form parsers on any text. Properties: the pairs of a
// text that parses, written out again percent-encoded, parse to the same
// pairs; decoding undoes encoding; the query of a target is a part of it
// after its "?" and holds no "#".
#include "check.h"
#include "site/text.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace zunt::site;

namespace {

std::string Encode(std::string_view bytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
            b == '-' || b == '_' || b == '.') {
            out += c;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const auto pairs = parseForm(input)) {
        std::string again;
        for (const auto& [key, value] : *pairs) {
            if (!again.empty())
                again += '&';
            again += Encode(key) + "=" + Encode(value);
        }
        const auto reparsed = parseForm(again);
        FUZZ_CHECK(reparsed && *reparsed == *pairs);
    }
    for (const bool plus : {false, true}) {
        if (const auto decoded = percentDecode(input, plus)) {
            FUZZ_CHECK(decoded->size() <= input.size());
            FUZZ_CHECK(percentDecode(Encode(*decoded), plus) == decoded);
        }
    }
    FUZZ_CHECK(percentDecode(Encode(input), true) == std::string(input));
    const std::string_view query = queryOf(input);
    if (!query.empty()) {
        const std::size_t q = input.find('?');
        FUZZ_CHECK(q != std::string_view::npos && input.substr(q + 1, query.size()) == query);
        FUZZ_CHECK(query.find('#') == std::string_view::npos);
    }
    if (const auto count = parseCount(input))
        FUZZ_CHECK(*count >= 0 && std::to_string(*count).size() <= input.size());
    return 0;
}
