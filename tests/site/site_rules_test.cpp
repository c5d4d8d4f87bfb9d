// The site's own building blocks: hashing, query decoding, names, and the user
// page as the game reads it.
#include "crypto.h"
#include "database.h"
#include "pages.h"
#include "text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zs = zunt::site;

namespace {

struct HashCase {
    std::string input;
    const char* hex;
};

TEST(SiteCrypto, Sha256MatchesKnownDigestsAroundBlockBoundaries) {
    const std::vector<HashCase> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zs::toHex(zs::sha256(c.input)), c.hex) << "length " << c.input.size();
    }
}

TEST(SiteCrypto, HmacAndPbkdf2MatchPublishedVectors) {
    EXPECT_EQ(zs::toHex(zs::hmacSha256(std::string(20, '\x0b'), "Hi There")),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    // A key longer than a block is hashed first.
    EXPECT_EQ(zs::toHex(zs::hmacSha256(std::string(131, '\xaa'),
                                       "Test Using Larger Than Block-Size Key - Hash Key First")),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
    EXPECT_EQ(zs::toHex(zs::pbkdf2HmacSha256("passwd", "salt", 1, 64)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    EXPECT_EQ(zs::toHex(zs::pbkdf2HmacSha256("Password", "NaCl", 80000, 64)),
              "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
              "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
    // A length that is not a whole number of blocks, and a long password.
    EXPECT_EQ(zs::toHex(zs::pbkdf2HmacSha256(std::string(100, 'k'), "pepper", 3, 40)),
              "eb94739666f51e5558e2a786f8730b6c5bc2335fb436289ccae5b91bcbd6fd1bd3c6df288321b1a0");
}

TEST(SiteText, FormDecodingGivesRawBytes) {
    struct Case {
        const char* text;
        zs::Pairs expected;
    };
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
    for (const char* bad : {"user=%", "user=%4", "user=%G1", "us%zzer=1", "user=%u0418"}) {
        EXPECT_FALSE(zs::parseForm(bad).has_value()) << bad;
    }
    EXPECT_EQ(zs::queryOf("/app/receive.php?key=1&user=x#frag"), "key=1&user=x");
    EXPECT_EQ(zs::queryOf("/app/receive.php"), "");
}

TEST(SiteText, AccountNamesAndCounts) {
    for (const char* good : {"a", "Player7", "Ivan Petrov", "x-y_z.w", "\xC8\xE2\xE0\xED",
                             "ABCDEFGHIJKLMNOPQR", "\xDF\xFF\xE0\xC0 9"}) {
        EXPECT_TRUE(zs::isValidAccountName(good)) << good;
    }
    for (const char* bad : {"", " lead", "trail ", "ABCDEFGHIJKLMNOPQRS", "a!b", "a<b", "a$^$b",
                            "x'--", "tab\tname", "a&b", "\x80\x81"}) {
        EXPECT_FALSE(zs::isValidAccountName(bad)) << bad;
    }
    EXPECT_EQ(zs::foldCase("ivan \xE8\xE2\xE0\xED Z9"), "IVAN \xC8\xC2\xC0\xCD Z9");
    EXPECT_EQ(zs::parseCount("0"), 0);
    EXPECT_EQ(zs::parseCount("000123"), 123);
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
        const std::string page = zs::userPage(name);
        EXPECT_EQ(nameAsTheGameReadsIt(page), name);
        // The byte after the name opens "!</span>", so the game stops exactly there.
        const std::size_t line9 = [&] {
            std::size_t pos = 0;
            for (int n = 1; n < 9; ++n) {
                pos = page.find('\n', pos) + 1;
            }
            return pos;
        }();
        EXPECT_EQ(page.compare(line9 + 37 + name.size(), 8, "!</span>"), 0) << name;
    }
}

TEST(SiteUserPage, PagesEscapeWhatUsersSent) {
    const std::string evil = "<script>alert('x')</script>&\"";
    const std::string stats = zs::statsPage({zs::StoredScore{evil, 5, 1, 0}});
    EXPECT_EQ(stats.find("<script>"), std::string::npos);
    EXPECT_NE(stats.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;&quot;"),
              std::string::npos);
    const std::string login = zs::loginPage("", "\"><b>");
    EXPECT_EQ(login.find("\"><b>"), std::string::npos);
    EXPECT_NE(login.find("value=\"&quot;&gt;&lt;b&gt;\""), std::string::npos);
}

class SiteDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        path_ =
            std::filesystem::temp_directory_path() /
            ("zunt-site-db-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".sqlite");
        std::filesystem::remove(path_);
        db_ = std::make_unique<zs::Database>(path_.string());
    }
    void TearDown() override {
        db_.reset();
        std::filesystem::remove(path_);
    }
    std::filesystem::path path_;
    std::unique_ptr<zs::Database> db_;
};

TEST_F(SiteDatabase, AccountsAreUniqueIgnoringCaseAndNeedTheirPassword) {
    const auto id = db_->createAccount("\xC8\xE2\xE0\xED", "secret1");
    ASSERT_TRUE(id.has_value());
    EXPECT_FALSE(db_->createAccount("\xE8\xE2\xE0\xED", "other12").has_value());
    EXPECT_EQ(db_->checkPassword("\xE8\xC2\xE0\xED", "secret1"), id);
    EXPECT_FALSE(db_->checkPassword("\xC8\xE2\xE0\xED", "secret2").has_value());
    EXPECT_FALSE(db_->checkPassword("nobody", "secret1").has_value());

    const std::string token = db_->createSession(*id);
    EXPECT_EQ(token.size(), 32u);
    EXPECT_NE(db_->createSession(*id), token);
    EXPECT_EQ(db_->sessionName(token), "\xC8\xE2\xE0\xED"); // as registered
    db_->endSession(token);
    EXPECT_FALSE(db_->sessionName(token).has_value());
    EXPECT_FALSE(db_->sessionName("").has_value());
}

TEST_F(SiteDatabase, ScoresKeepTheirBytesAndRankByPoints) {
    const std::string odd = std::string("x'); DROP TABLE scores;--\xE8", 27);
    db_->addScore("low", 3, 1);
    db_->addScore(odd, 90, 4);
    db_->addScore("", 0, 0);
    db_->addScore("tie later", 90, 4);
    db_->addScore("more words", 90, 5);
    const auto top = db_->topScores(3);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].name, "more words");
    EXPECT_EQ(top[1].name, odd);
    EXPECT_EQ(top[2].name, "tie later");
    const auto all = db_->allScores();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[2].name, "");
    EXPECT_EQ(all[2].points, 0);
}

} // namespace
