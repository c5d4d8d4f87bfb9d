// SPDX-License-Identifier: MIT
// The site's own building blocks: password hashes, throttling, the request log,
// query decoding, names, and the pages as the game and a browser read them.
#include "crypto.h"
#include "pages.h"
#include "server.h"
#include "store.h"
#include "text.h"
#include "throttle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zs = zunt::site;

namespace {

// Each case runs against one stored hash, so a wrong answer comes from the password tried, not
// from a new salt.
TEST(SiteCrypto, PasswordHashesAreArgon2idAndTakeTheWholePassword) {
    zs::initCrypto();
    const std::string hash = zs::hashPassword("secret1");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_NE(zs::hashPassword("secret1"), hash); // a salt of its own each time
    EXPECT_FALSE(zs::needsRehash(hash));
    struct Case {
        std::string password;
        bool matches;
    };
    // The lengths are given because building a string from a plain literal would stop at the NUL:
    // seven letters and the NUL make 8 bytes, with "evil" 12.
    const std::vector<Case> cases = {
        {"secret1", true},
        {std::string("secret1\0", 8), false}, // a NUL byte does not end the password
        {std::string("secret1\0evil", 12), false},
        {"secret", false},
        {"Secret1", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zs::verifyPassword(hash, c.password), c.matches) << c.password.size();
    }
    // An unreadable stored hash is a plain refusal, not an exception, and it also counts as due
    // for replacement. The last one has a proper shape but names another Argon2 variant.
    for (const char* broken :
         {"", "$argon2id$", "plain secret1", "$argon2i$v=19$m=4096,t=3,p=1$x"}) {
        EXPECT_FALSE(zs::verifyPassword(broken, "secret1")) << broken;
        EXPECT_TRUE(zs::needsRehash(broken)) << broken;
    }
}

// The earlier form has four fields parted by "$": the scheme, the rounds in decimal, then the salt
// and the derived key in hex. Published vectors pin it down, so stored hashes must keep verifying
// bit for bit.
TEST(SiteCrypto, HashesOfTheEarlierFormStillSignIn) {
    zs::initCrypto();
    // PBKDF2-HMAC-SHA256("passwd", "salt", 1 round, 64 bytes): RFC 7914's vector.
    const std::string old = "pbkdf2-sha256$1$73616c74$"
                            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783";
    EXPECT_TRUE(zs::verifyPassword(old, "passwd"));
    EXPECT_FALSE(zs::verifyPassword(old, "passwe"));
    // A match and the need for a new hash are separate answers: this hash signs in and is still
    // reported as out of date.
    EXPECT_TRUE(zs::needsRehash(old));
    // RFC 7914 again, 80000 rounds.
    EXPECT_TRUE(
        zs::verifyPassword("pbkdf2-sha256$80000$4e61436c$"
                           "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                           "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d",
                           "Password"));
    // In turn: no rounds, an empty key, rounds that are no number, a salt that is not hex, and a
    // missing last field. The empty key must fail, since comparing zero bytes would fit any
    // password.
    for (const char* bad :
         {"pbkdf2-sha256$0$73616c74$55ac", "pbkdf2-sha256$1$7361$", "pbkdf2-sha256$x$73616c74$55ac",
          "pbkdf2-sha256$1$zz$55ac", "pbkdf2-sha256$1$73616c74"}) {
        EXPECT_FALSE(zs::verifyPassword(bad, "passwd")) << bad;
    }
    const std::string a = zs::randomToken();
    // 32 lower-case hex digits carry 16 bytes. The site tests expect a session cookie's value to
    // have this length too.
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(zs::randomToken(), a);
    EXPECT_EQ(zs::toHex(zs::sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// The time is handed to every call, so minutes of waiting are played through without sleeping.
// Calls for one key must keep their order, since each step builds on the tries counted before it.
TEST(SiteThrottle, TriesAreCountedAsTakenAndWaitsGrowAfterTheFreeOnes) {
    using namespace std::chrono;
    zs::MemoryCounts counts;
    // Three free tries, a first wait of 1 s, doubling up to 10 s, and a count forgotten after 15
    // quiet minutes. The prefix goes with this throttle's keys in the shared counts.
    zs::Throttle throttle({3, seconds(1), seconds(10), minutes(15)}, counts, "a:");
    const auto t0 = zs::Throttle::Clock::now();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(throttle.take("ann", t0).count(), 0) << i; // three free, and one more
    }
    struct Step {
        int takenAt; // seconds after t0 (0: the tries above)
        int wait;    // the wait that follows, in seconds
    };
    // Each try comes at the very moment the wait before it ends: 0+1=1, 1+2=3, 3+4=7, 7+8=15. The
    // next wait would be 16 s but is held at 10, and so is the one after it.
    const std::vector<Step> steps = {{0, 1}, {1, 2}, {3, 4}, {7, 8}, {15, 10}, {25, 10}};
    for (const auto& s : steps) {
        const auto at = t0 + seconds(s.takenAt);
        if (s.takenAt > 0) {
            ASSERT_EQ(throttle.take("ann", at).count(), 0) << s.takenAt;
        }
        // A refused try counts nothing: the wait stays the same.
        EXPECT_EQ(throttle.take("ann", at), milliseconds(s.wait * 1000)) << s.takenAt;
        // One millisecond before the end the try is still refused with 1 ms left; the next step's
        // try, exactly at the end, goes in. Together they fix the boundary.
        EXPECT_EQ(throttle.take("ann", at + seconds(s.wait) - milliseconds(1)), milliseconds(1));
    }
    EXPECT_EQ(throttle.take("bob", t0).count(), 0); // keys are apart
    // With no free tries the first try still goes in, and it starts the wait at once.
    zs::Throttle other({0, seconds(1), seconds(1), minutes(15)}, counts, "b:");
    EXPECT_EQ(other.take("ann", t0).count(), 0); // and so are throttles on one Counts
    // A try taken back is as if never made; a success starts afresh.
    EXPECT_GT(other.take("ann", t0).count(), 0);
    // Only the first of the two tries above was counted, as the second was refused; taking back
    // that one is enough to end the wait.
    other.refund("ann");
    EXPECT_EQ(other.take("ann", t0).count(), 0);
    // The try at 25 s began a wait until 35 s, so without this call the try at 26 s would be
    // refused.
    throttle.succeeded("ann");
    EXPECT_EQ(throttle.take("ann", t0 + seconds(26)).count(), 0);

    // A quiet quarter of an hour starts afresh; a full table drops the oldest keys.
    zs::MemoryCounts few(4);
    zs::Throttle small({0, seconds(1), seconds(1), minutes(15)}, few, "");
    // Ten keys go through a table made for four. They come a second apart, which gives them a
    // clear order of age, and key9 as the newest must still be known afterwards.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(small.take("key" + std::to_string(i), t0 + seconds(i)).count(), 0);
    }
    EXPECT_GT(small.take("key9", t0 + seconds(9)).count(), 0);
    EXPECT_EQ(small.take("key9", t0 + minutes(30)).count(), 0);
    // The try just let in counts as a first one and begins a full wait of its own.
    EXPECT_EQ(small.take("key9", t0 + minutes(30)), milliseconds(1000));
}

TEST(SiteLog, EveryLineStaysOneLine) {
    struct Case {
        std::string path;
        const char* line;
    };
    // Control bytes and bytes from 0x7F up become \x and two lower-case hex digits. The backslash
    // is escaped as well, so a path that spells out "\x0a" cannot be mistaken for an escaped line
    // feed.
    const std::vector<Case> cases = {
        {"/app/stats.php", "192.0.2.7 GET /app/stats.php 200\n"},
        {"/a\n200 GET /forged", "192.0.2.7 GET /a\\x0a200 GET /forged 200\n"},
        {"/a\r\x1b[31m", "192.0.2.7 GET /a\\x0d\\x1b[31m 200\n"},
        {std::string("/nul\0", 5), "192.0.2.7 GET /nul\\x00 200\n"},
        {"/back\\slash", "192.0.2.7 GET /back\\x5cslash 200\n"},
        {"/\xC8\x7F", "192.0.2.7 GET /\\xc8\\x7f 200\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zs::logLine("192.0.2.7", "GET", c.path, 200), c.line);
    }
    // A forwarded address is written as it came; a request refused before its
    // method was read still makes a whole line.
    EXPECT_EQ(zs::logLine("1.2.3.4\n5 GET / 200", "GET", "/", 200),
              "1.2.3.4\\x0a5 GET / 200 GET / 200\n");
    // Empty fields are written as "-", which keeps the number of fields in a line the same.
    EXPECT_EQ(zs::logLine("::1", "", "", 400), "::1 - - 400\n");
}

TEST(SiteText, FormDecodingGivesRawBytes) {
    struct Case {
        const char* text;
        zs::Pairs expected;
    };
    // Pairs keep their order. In "a=&&b&c==" the empty part between the two "&" is skipped, "b"
    // without "=" gets an empty value, and "c==" is split at its first "=", leaving "=" as the
    // value. An empty text is a valid form with no pairs.
    const std::vector<Case> cases = {
        {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"user=Ivan+Petrov", {{"user", "Ivan Petrov"}}},
        {"user=Ivan%20Petrov", {{"user", "Ivan Petrov"}}},
        {"user=1%2B1", {{"user", "1+1"}}},
        // "A&B=C ив?" as the game encodes it: Windows-1251 bytes, upper-case hex.
        {"user=A%26B%3DC%20%E8%E2%3F", {{"user", "A&B=C \xE8\xE2?"}}},
        {"user=%e8%C8", {{"user", "\xE8\xC8"}}},
        {"user=%00x", {{"user", std::string("\0x", 2)}}},
        {"a=&&b&c==", {{"a", ""}, {"b", ""}, {"c", "="}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const auto got = zs::parseForm(c.text);
        ASSERT_TRUE(got.has_value()) << c.text;
        EXPECT_EQ(*got, c.expected) << c.text;
    }
    // A "%" without two hex digits after it, in a name or in a value, refuses the whole text
    // instead of dropping one pair.
    for (const char* bad : {"user=%", "user=%4", "user=%G1", "us%zzer=1", "user=%u0418"}) {
        EXPECT_FALSE(zs::parseForm(bad).has_value()) << bad;
    }
    EXPECT_EQ(zs::queryOf("/app/receive.php?key=1&user=x#frag"), "key=1&user=x");
    EXPECT_EQ(zs::queryOf("/app/receive.php"), "");
}

TEST(SiteText, AccountNamesAndCounts) {
    // Names are bytes, not characters: 1 to 18 of them, with blanks only inside. The letters A to
    // R make 18 and pass; A to S make 19 and fail below.
    for (const char* good : {"a", "Player7", "Ivan Petrov", "x-y_z.w", "\xC8\xE2\xE0\xED",
                             "ABCDEFGHIJKLMNOPQR", "\xDF\xFF\xE0\xC0 9"}) {
        EXPECT_TRUE(zs::isValidAccountName(good)) << good;
    }
    for (const char* bad : {"", " lead", "trail ", "ABCDEFGHIJKLMNOPQRS", "a!b", "a<b", "a$^$b",
                            "x'--", "tab\tname", "a&b", "\x80\x81"}) {
        EXPECT_FALSE(zs::isValidAccountName(bad)) << bad;
    }
    // Cyrillic small letters fold as bytes, 0x20 down in Windows-1251: E8 becomes C8. Blanks,
    // digits and capitals stay as they are.
    EXPECT_EQ(zs::foldCase("ivan \xE8\xE2\xE0\xED Z9"), "IVAN \xC8\xC2\xC0\xCD Z9");
    EXPECT_EQ(zs::parseCount("0"), 0);
    EXPECT_EQ(zs::parseCount("000123"), 123);
    // Eighteen nines still fit a signed 64-bit number. Nineteen, refused below, would pass its top
    // of about 9.22 * 10^18.
    EXPECT_EQ(zs::parseCount("999999999999999999"), 999999999999999999LL);
    for (const char* bad : {"", "-1", "+1", "1.5", "1e3", " 1", "12a", "9999999999999999999"}) {
        EXPECT_FALSE(zs::parseCount(bad).has_value()) << bad;
    }
}

// The game's reading of the user page: the first byte is taken twice, LF ends a
// line, CR is dropped; the name starts at byte 37 of line 9 and ends at "!</s".
std::string nameAsTheGameReadsIt(const std::string& page) {
    std::vector<std::string> lines;
    std::string current;
    auto visit = [&](char ch) {
        if (ch == '\n') {
            lines.push_back(current);
            current.clear();
        } else if (ch != '\r') {
            current.push_back(ch);
        }
    };
    if (!page.empty()) {
        visit(page[0]);
    }
    for (char ch : page) {
        visit(ch);
    }
    if (!current.empty()) {
        lines.push_back(current);
    }
    if (lines.size() < 9) {
        return "<too few lines>";
    }
    const std::string& line = lines[8];
    std::string name;
    // Bytes 37 to 54 are 18 places, the longest name the site accepts. "!" is refused in names, so
    // the closing mark cannot turn up early.
    for (std::size_t p = 37; p <= 54 && p < line.size(); ++p) {
        if (line.compare(p, 4, "!</s") == 0) {
            break;
        }
        name.push_back(line[p]);
    }
    return name;
}

TEST(SiteUserPage, NinthLineCarriesTheNameAtByte37) {
    for (const std::string name :
         {"Player7", "a", "Ivan Petrov", "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2",
          "ABCDEFGHIJKLMNOPQR"}) {
        const std::string page = zs::userPage(name, "0123456789abcdef0123456789abcdef");
        EXPECT_EQ(nameAsTheGameReadsIt(page), name);
        // The byte after the name opens "!</span>", so the game stops exactly there.
        const std::size_t line9 = [&] {
            std::size_t pos = 0;
            for (int n = 1; n < 9; ++n) {
                pos = page.find('\n', pos) + 1;
            }
            return pos;
        }();
        // The page's own bytes are checked here because the reader above stops after 18 bytes:
        // with the longest name it never reaches the mark at byte 55.
        EXPECT_EQ(page.compare(line9 + 37 + name.size(), 8, "!</span>"), 0) << name;
    }
}

TEST(SiteUserPage, PagesEscapeWhatUsersSent) {
    // One text holds all five characters that matter in HTML: both angle brackets, both kinds of
    // quote and the ampersand.
    const std::string evil = "<script>alert('x')</script>&\"";
    const std::string stats =
        zs::statsPage({zs::StoredScore{evil, 5, 1, 0}}) + zs::playingAsLine(evil, "t");
    const std::string book =
        zs::bookPage({zs::BookEntry{evil, evil + "\n</textarea>", 0}}, {}, evil, evil, "t");
    EXPECT_EQ(book.find("<script>"), std::string::npos);
    EXPECT_EQ(book.find("\"><b>"), std::string::npos);
    EXPECT_EQ(book.find("</textarea>\n</textarea>"), std::string::npos);
    EXPECT_EQ(stats.find("<script>"), std::string::npos);
    // Finding the escaped form matters as much as missing the raw one, since a page that dropped
    // the name would pass the check above.
    EXPECT_NE(stats.find("<td class=\"name\">&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;"
                         "&quot;</td>"),
              std::string::npos);
    EXPECT_NE(
        stats.find("Playing as <b>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;&quot;"),
        std::string::npos);
    // This name would close the quoted value attribute and begin a tag of its own if it were
    // written raw into the form.
    const std::string login = zs::loginPage("", "\"><b>", "tok");
    EXPECT_EQ(login.find("\"><b>"), std::string::npos);
    EXPECT_NE(login.find("value=\"&quot;&gt;&lt;b&gt;\""), std::string::npos);
}

TEST(SiteStatsPage, RowsCarryPlaceNameScoresAndDay) {
    // The first time is midnight UTC opening 2025-12-21, so a shift to any zone behind UTC would
    // show the day before. The second, 0, must still give a date.
    const std::string page = zs::statsPage({{"Ann", 90, 5, 1766275200}, {"\xC8\xE2", 80, 4, 0}});
    EXPECT_NE(page.find("<tr><td class=\"num\">1.</td><td class=\"name\">Ann</td>"
                        "<td class=\"num\">90</td><td class=\"num\">5</td>"
                        "<td class=\"date\">2025-12-21</td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<td class=\"num\">2.</td><td class=\"name\">\xC8\xE2</td>"),
              std::string::npos);
    EXPECT_NE(page.find("1970-01-01"), std::string::npos);
    // The names go out as raw Windows-1251 bytes, so the page has to declare that charset for a
    // browser to show them properly.
    EXPECT_NE(page.find("<meta charset=\"windows-1251\">"), std::string::npos);
    // With no scores the table is left out altogether, heading row included, and a sentence stands
    // in its place.
    const std::string empty = zs::statsPage({});
    EXPECT_EQ(empty.find("<table"), std::string::npos);
    EXPECT_NE(empty.find("No scores yet."), std::string::npos);
}

} // namespace
