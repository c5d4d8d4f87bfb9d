// SPDX-License-Identifier: MIT
#include "rules/account.h"

#include <gtest/gtest.h>

using namespace zunt;

namespace {

// A page whose ninth line is line9; the lines before it are filler.
Bytes Page(const Bytes& line9, const char* breakText = "\r\n") {
    Bytes page;
    for (int i = 1; i <= 8; ++i) {
        page += "line " + std::to_string(i) + breakText;
    }
    return page + line9 + breakText + "</html>" + breakText;
}

const Bytes Prefix37 = "<html><body><p class=\"name\">Hi, you a"; // 37 characters

} // namespace

TEST(SplitPage, Lines) {
    const struct {
        Bytes page;
        PageLines want;
    } cases[] = {
        {"", {}},
        {"abc", {"aabc"}}, // the first byte is taken twice
        {"ab\r\ncd\r\n", {"aab", "cd"}},
        {"ab\ncd\n", {"aab", "cd"}},
        {"ab\n\ncd", {"aab", "", "cd"}},
        {"\nab", {"", "", "ab"}}, // a leading line feed gives two empty lines
        {"<p>\n", {"<<p>"}},
        {"x\rx\r", {"xxx"}}, // a lone carriage return ends no line
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitPage(c.page), c.want) << ::testing::PrintToString(c.page);
    }
}

TEST(AccountName, FromTheNinthLine) {
    ASSERT_EQ(Prefix37.size(), 37u);
    const Bytes thirty = "abcdefghijklmnopqrstuvwxyz0123";
    const Bytes eightLines = "1\n2\n3\n4\n5\n6\n7\n8\n";
    const struct {
        const char* what;
        Bytes page;
        Bytes want;
    } cases[] = {
        {"Player7", Page(Prefix37 + "Player7!</span>"), "Player7"},
        {"LF only", Page(Prefix37 + "Player7!</span>", "\n"), "Player7"},
        {"18-character cap", Page(Prefix37 + thirty), thirty.substr(0, 18)},
        {"name of 18", Page(Prefix37 + thirty.substr(0, 18) + "!</span>"), thirty.substr(0, 18)},
        {"\"!\" without </s", Page(Prefix37 + "Hey!</b>!</strong>"), "Hey!</b>"},
        {"\"!<\" at the end", Page(Prefix37 + "Bo!<"), "Bo!<"},
        {"empty name", Page(Prefix37 + "!</span>"), ""},
        {"line ends before 37", Page("<p>short</p>"), ""},
        {"line of exactly 37", Page(Prefix37), ""},
        {"Cyrillic", Page(Prefix37 + "\xC8\xE2\xE0\xED!</span>"), "\xC8\xE2\xE0\xED"},
        // A leading line feed shifts the page down: its eighth line is read.
        {"leading LF",
         "\n2\n3\n4\n5\n6\n7\n" + Prefix37 + "Eighth!</s>\n" + Prefix37 + "Ninth!</s>\n", "Eighth"},
        // A leading "<" makes the first line one longer but keeps the count.
        {"leading <", "<" + eightLines.substr(1) + Prefix37 + "Ninth!</s>\n", "Ninth"},
        {"eight lines", eightLines, ""},
        {"no page", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadAccountName(SplitPage(c.page)), c.want) << c.what;
    }
}

TEST(AccountName, FirstLineWithTheDoubledByte) {
    // Line 9 of a page that is only nine lines; the doubled byte is in line 1.
    const Bytes page = "a\n2\n3\n4\n5\n6\n7\n8\n" + Prefix37 + "Zed!</span>";
    const PageLines lines = SplitPage(page);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "aa");
    EXPECT_EQ(ReadAccountName(lines), "Zed");
}

TEST(AccountUrls, AppendThePaths) {
    EXPECT_EQ(LoginUrl("http://127.0.0.1:8080"), "http://127.0.0.1:8080/app/login.php");
    EXPECT_EQ(UserUrl("http://127.0.0.1:8080"), "http://127.0.0.1:8080/app/user.php");
}

// The top list tells a signed-in visitor by its "Playing as" form; a page
// that is no top list tells nothing, so that an error page never signs the
// player out.
TEST(TopListVisitor, SignedInOutOrUnknown) {
    const Bytes body = "<body class=\"stats\">\n<main class=\"sheet\">\n<h1>Top list</h1>\n";
    const Bytes form = "<form class=\"playing\" method=\"post\" action=\"/app/logout.php\">\n";
    struct Case {
        const char* what;
        Bytes page;
        std::optional<bool> want;
    };
    const Case cases[] = {
        {"signed in", body + form + "<table>", true},
        {"signed out", body + "<table>", false},
        {"the user page", "<body class=\"user\">\n" + form, std::nullopt},
        {"an error page", "<body class=\"error\">\n<h1>500</h1>", std::nullopt},
        {"no page", "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TopListSignedIn(c.page), c.want) << c.what;
}
