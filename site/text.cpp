// SPDX-License-Identifier: MIT
#include "text.h"

#include <algorithm>

namespace zunt::site {
namespace {

// Windows-1251 byte for a code point, 0 when there is none.
unsigned char cp1251Byte(char32_t cp) {
    // ASCII has the same codes in Windows-1251, so it passes through unchanged. That includes
    // U+0000, whose result 0 looks like the "no such byte" answer; the caller has to tell the two
    // apart.
    if (cp < 0x80) {
        return static_cast<unsigned char>(cp);
    }
    // The letters А to я are contiguous and in the same order in both encodings, so one offset
    // covers them: U+0430 (а) gives 0xC0 + 0x20 = 0xE0. Ё and ё lie outside this run and need
    // their own cases below.
    if (cp >= 0x0410 && cp <= 0x044F) {
        return static_cast<unsigned char>(0xC0 + (cp - 0x0410));
    }
    switch (cp) {
    case 0x0401:
        return 0xA8; // Ё
    case 0x0451:
        return 0xB8; // ё
    case 0x00A0:
        return 0xA0;
    case 0x00A9:
        return 0xA9; // ©
    case 0x00AB:
        return 0xAB; // «
    case 0x00BB:
        return 0xBB; // »
    case 0x00B7:
        return 0xB7; // ·
    case 0x2013:
        return 0x96; // –
    case 0x2014:
        return 0x97; // —
    case 0x2018:
        return 0x91;
    case 0x2019:
        return 0x92;
    case 0x201C:
        return 0x93;
    case 0x201D:
        return 0x94;
    case 0x201E:
        return 0x84; // „
    case 0x2022:
        return 0x95; // •
    case 0x2026:
        return 0x85; // …
    case 0x2116:
        return 0xB9; // №
    default:
        return 0;
    }
}

bool isCyrillicLetter(unsigned char b) {
    return b >= 0xC0 || b == 0xA8 || b == 0xB8;
}

} // namespace

// Converts one code point at a time to exactly one byte, so the result is never longer than the
// input and the reservation suffices. Characters without a Windows-1251 byte become '?'.
std::string cp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
        // A stray continuation byte, or a sequence cut off by the end of the text, costs one '?'
        // and one byte of input; decoding resumes at the next byte. The length test also keeps the
        // loop below from reading past the end.
        if (extra < 0 || i + extra >= utf8.size()) {
            out.push_back('?');
            ++i;
            continue;
        }
        // The shift leaves only the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two
        // or three further bytes. For 0xD0 0x90, 0x10 followed by 0x10 gives U+0410.
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += extra + 1;
        const unsigned char b = cp1251Byte(cp);
        out.push_back(b == 0 && cp != 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

// Each input byte is looked at once, so the ampersands added here are not escaped again. Calling
// it on its own output would do so: "&lt;" becomes "&amp;lt;".
std::string htmlEscape(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out.push_back(ch);
        }
    }
    return out;
}

int hexDigitValue(char ch) {
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    return -1;
}

// Decodes in a single pass: "%2541" gives "%41", not "A". A '%' without two hex digits after it
// fails the whole text.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '%') {
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            const int hi = hexDigitValue(text[i + 1]);
            const int lo = hexDigitValue(text[i + 2]);
            if (hi < 0 || lo < 0) {
                return std::nullopt;
            }
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (ch == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

std::optional<Pairs> parseForm(std::string_view text) {
    Pairs pairs;
    std::size_t start = 0;
    // The bound is inclusive because `start` may equal the size after a trailing '&'; the last
    // part sets it to size + 1, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view part = text.substr(start, end - start);
        if (!part.empty()) {
            const std::size_t eq = part.find('=');
            // Splitting comes before decoding, so an encoded "%26" or "%3D" stays data. Only the
            // first '=' separates: "a=b=c" gives "a" and "b=c", while a part without '=' is a key
            // with an empty value.
            auto key = percentDecode(part.substr(0, eq), true);
            auto value = percentDecode(
                eq == std::string_view::npos ? std::string_view{} : part.substr(eq + 1), true);
            if (!key || !value) {
                return std::nullopt;
            }
            pairs.emplace_back(std::move(*key), std::move(*value));
        }
        start = end + 1;
    }
    return pairs;
}

std::string_view queryOf(std::string_view target) {
    const std::size_t q = target.find('?');
    if (q == std::string_view::npos) {
        return {};
    }
    // The result is a view into `target` and is valid only as long as its bytes are.
    std::string_view query = target.substr(q + 1);
    const std::size_t hash = query.find('#');
    return hash == std::string_view::npos ? query : query.substr(0, hash);
}

bool isValidAccountName(std::string_view name) {
    if (name.empty() || name.size() > kMaxAccountName || name.front() == ' ' ||
        name.back() == ' ') {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char ch) {
        const auto b = static_cast<unsigned char>(ch);
        return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
               b == ' ' || b == '-' || b == '_' || b == '.' || isCyrillicLetter(b);
    });
}

std::string foldCase(std::string_view name) {
    std::string out(name);
    for (char& ch : out) {
        const auto b = static_cast<unsigned char>(ch);
        // Lower-case а to я occupy 0xE0 to 0xFF, 0x20 above their capitals, just as in ASCII; ё is
        // only 0x10 above Ё, hence its own branch.
        if ((b >= 'a' && b <= 'z') || b >= 0xE0) {
            ch = static_cast<char>(b - 0x20);
        } else if (b == 0xB8) {
            ch = static_cast<char>(0xA8);
        }
    }
    return out;
}

std::optional<long long> parseCount(std::string_view text) {
    // Eighteen digits always fit in a long long, so the loop needs no overflow check.
    if (text.empty() || text.size() > 18) {
        return std::nullopt;
    }
    long long value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') {
            return std::nullopt;
        }
        value = value * 10 + (ch - '0');
    }
    return value;
}

} // namespace zunt::site
