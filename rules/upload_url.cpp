// SPDX-License-Identifier: MIT
#include "rules/upload_url.h"

#include <charconv>
#include <cstdint>

namespace zunt {
namespace {

// Builds the upload request as one URL. UploadUrl joins the parts in a fixed order, passing the
// player name through PercentEncode and both scores through ScoreNumberText.
bool IsUnreserved(std::uint8_t b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
           b == '.' || b == '_' || b == '~';
}

} // namespace

std::string PercentEncode(const Bytes& bytes) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Without the unsigned cast, bytes from 0x80 up could be negative and index outside Hex.
        // The byte 0xC0 becomes %C0.
        const auto b = static_cast<std::uint8_t>(c);
        if (IsUnreserved(b)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(Hex[b >> 4]);
            out.push_back(Hex[b & 0x0F]);
        }
    }
    return out;
}

std::string ScoreNumberText(float v) {
    if (v == 0.0f) {
        return "0"; // also for -0
    }
    char buf[64];
    // to_chars ignores the locale, so the decimal sign is a point everywhere.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (ec != std::errc()) {
        return "0";
    }
    return std::string(buf, end);
}

std::string UploadUrl(std::string_view siteBaseUrl, std::string_view uploadKey,
                      const GameSession& session) {
    // The base and the key go in unchanged: the base should have no trailing slash, and the key
    // must already suit a query string.
    std::string url(siteBaseUrl);
    url += "/app/receive.php?key=";
    url += uploadKey;
    url += "&user=";
    url += PercentEncode(session.PlayerName);
    url += "&score=";
    url += ScoreNumberText(session.Points);
    url += "&words=";
    url += ScoreNumberText(session.GuessedWords);
    return url;
}

} // namespace zunt
