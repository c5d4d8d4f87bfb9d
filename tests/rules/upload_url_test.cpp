// SPDX-License-Identifier: MIT
#include "rules/upload_url.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

using namespace zunt;

TEST(UploadUrl, PercentEncodesEveryReservedByte) {
    const std::pair<Bytes, std::string> cases[] = {
        {"Ann", "Ann"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b&c=d?e", "a%20b%26c%3Dd%3Fe"},
        {"%+/#", "%25%2B%2F%23"},
        {"\xC8\xE2\xE0\xED", "%C8%E2%E0%ED"}, // Cyrillic, one group per byte
        {Bytes("\x00\x0A\x7F", 3), "%00%0A%7F"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(PercentEncode(in), out) << out;
    }
}

// Every byte, one at a time and all in one name, against the rule: the 66
// unreserved characters stay, every other byte is %XX in upper case.
TEST(UploadUrl, EveryByteFollowsTheRule) {
    constexpr std::string_view Unreserved =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    Bytes all;
    std::string allEncoded;
    for (int b = 0; b < 256; ++b) {
        const Bytes one(1, static_cast<char>(b));
        std::string want = one;
        if (Unreserved.find(one[0]) == std::string_view::npos) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", b);
            want = buf;
        }
        EXPECT_EQ(PercentEncode(one), want) << "byte " << b;
        all += one;
        allEncoded += want;
    }
    EXPECT_EQ(PercentEncode(all), allEncoded);
}

TEST(UploadUrl, KeysInOrder) {
    GameSession s;
    s.PlayerName = "Ann & Bob=1?";
    s.Points = 37;
    s.GuessedWords = 4;
    EXPECT_EQ(UploadUrl("http://127.0.0.1:8080", "7e3c5a9d2f4b6018c0e9d7a3b5f21c64", s),
              "http://127.0.0.1:8080/app/receive.php?key=7e3c5a9d2f4b6018c0e9d7a3b5f21c64"
              "&user=Ann%20%26%20Bob%3D1%3F&score=37&words=4");

    // A game lost in its first round still sends 0 and 0.
    s.Points = 0;
    s.GuessedWords = 0;
    EXPECT_EQ(UploadUrl("http://h", "k", s), "http://h/app/receive.php?key=k"
                                             "&user=Ann%20%26%20Bob%3D1%3F&score=0&words=0");
}

TEST(UploadUrl, NumberTexts) {
    EXPECT_EQ(ScoreNumberText(0.0f), "0");
    EXPECT_EQ(ScoreNumberText(-0.0f), "0");
    EXPECT_EQ(ScoreNumberText(37.0f), "37");
    EXPECT_EQ(ScoreNumberText(20000000.0f), "20000000"); // no exponent
    EXPECT_EQ(ScoreNumberText(12.5f), "12.5");
}
