// SPDX-License-Identifier: MIT
// The running site against strangers, on either store: uploads from other
// sites and under other players' names, look-alike names, wrong passwords
// from many addresses, and writes that wait for a lock.
#include "raw_client.h"
#include "servers.h"
#include "shared_postgres.h"
#include "site_process.h"
#include "test_threads.h"

#include <httplib.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using zunt::site::testing::percentEncode;
using zunt::site::testing::postgres;
using zunt::site::testing::PostgresSession;
using zunt::site::testing::RecordingThread;
using zunt::site::testing::runSite;
using zunt::site::testing::SiteProcess;
using zunt::site::testing::TempDir;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kBuildKey = "7e3c5a9d2f4b6018c0e9d7a3b5f21c64";

// Another player's sign-in is answered within a second whatever strangers
// send. A site built with a sanitizer runs several times slower on every
// request, so there the bound is that the sign-in is answered, and soon.
// What the flood itself achieves (a full lane, so many sign-ins in its
// time) is then not held either: the strangers' clients are as slow.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
constexpr auto kAnsweredWithin = std::chrono::seconds(5);
#else
constexpr bool kSanitized = false;
constexpr auto kAnsweredWithin = std::chrono::seconds(1);
#endif

// "NAME=VALUE" of the answer's cookie of that name, empty without one.
std::string setCookie(const httplib::Result& res, const std::string& name) {
    const auto [from, to] = res->headers.equal_range("Set-Cookie");
    for (auto it = from; it != to; ++it) {
        if (it->second.rfind(name + "=", 0) == 0) {
            return it->second.substr(0, it->second.find(';'));
        }
    }
    return {};
}

std::string formToken(const std::string& page) {
    const std::string field = "name=\"csrf\" value=\"";
    const auto at = page.find(field);
    return at == std::string::npos
               ? std::string()
               : page.substr(at + field.size(),
                             page.find('"', at + field.size()) - at - field.size());
}

// One browser: its pre-session cookie and forms' token, and the cookies the
// site gave it since.
struct Browser {
    std::string pre;
    std::string csrf;
    std::string session;
    std::string device;

    std::string cookies() const {
        std::string out = pre;
        for (const std::string* c : {&session, &device}) {
            if (!c->empty()) {
                out += "; " + *c;
            }
        }
        return out;
    }
};

// A site on one store, reached directly; behind the proxy in name
// (--behind-proxy), so that X-Real-IP gives each stranger an address.
class Site {
public:
    Site(const std::string& store, const std::vector<std::string>& extra = {}) {
        static int counter = 0;
        db_ = store == "postgresql"
                  ? postgres->createDatabase("strangers_" + std::to_string(++counter))
                  : (dir_.path() / "site.sqlite").string();
        std::vector<std::string> args = {"--db", db_, "--behind-proxy"};
        args.insert(args.end(), extra.begin(), extra.end());
        process_ = std::make_unique<SiteProcess>(args);
    }

    const std::string& db() const { return db_; }
    int port() const { return process_->port(); }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port()); }

    std::unique_ptr<httplib::Client> client() const {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", port());
        c->set_url_encode(false);
        c->set_read_timeout(std::chrono::seconds(30));
        return c;
    }

    Browser browser() const {
        Browser b;
        const auto page = client()->Get("/app/login.php");
        EXPECT_TRUE(page);
        if (page) {
            b.pre = setCookie(page, "zunt_csrf");
            b.csrf = formToken(page->body);
        }
        return b;
    }

    // A sign-in or registration form as the browser posts it, from `address`;
    // the cookies it gets are kept.
    httplib::Result login(httplib::Client& c, Browser& b, const std::string& fields,
                          const std::string& address = "192.0.2.1") const {
        httplib::Headers headers = {{"Cookie", b.cookies()}, {"X-Real-IP", address}};
        auto res = c.Post("/app/login.php", headers, fields + "&csrf=" + b.csrf,
                          "application/x-www-form-urlencoded");
        if (res && res->status == 303) {
            b.session = setCookie(res, "zunt_session");
            b.device = setCookie(res, "zunt_device");
        }
        return res;
    }

    int upload(const std::string& user, int points, const std::string& cookie = {},
               const httplib::Headers& extra = {}) const {
        httplib::Headers headers = extra;
        if (!cookie.empty()) {
            headers.emplace("Cookie", cookie);
        }
        const auto res = client()->Get(("/app/receive.php?key=" + std::string(kBuildKey) +
                                        "&user=" + percentEncode(user) +
                                        "&score=" + std::to_string(points) + "&words=10")
                                           .c_str(),
                                       headers);
        return res ? res->status : 0;
    }

    std::string page(const std::string& path) const {
        const auto res = client()->Get(path.c_str());
        return res ? res->body : std::string();
    }

    std::string dump() const {
        const auto r = runSite({"--dump-scores", "--db", db_});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }

private:
    TempDir dir_;
    std::string db_;
    std::unique_ptr<SiteProcess> process_;
};

std::string Row(const std::string& name, int points) {
    return "<td class=\"name\">" + name + "</td><td class=\"num\">" + std::to_string(points) +
           "</td>";
}

// Not at the very end of a minute: the upload limit counts per minute of the clock.
void AwayFromTheMinutesEnd() {
    while (std::time(nullptr) % 60 > 45) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

class Strangers : public ::testing::TestWithParam<std::string> {};

// Only a navigation of the player's own browser that no other site began
// verifies an upload; the same request begun by another site (which the
// browser marks, or whose origin or referrer it names) is refused, as the
// player's name is theirs alone. The session cookie is Strict, so that a
// browser does not even send it on such a navigation.
TEST_P(Strangers, OnlyThePlayersOwnNavigationVerifiesAnUpload) {
    AwayFromTheMinutesEnd();
    Site site(GetParam());
    auto c = site.client();
    Browser ann = site.browser();
    const auto res = site.login(*c, ann, "action=register&name=Ann&password=secret1");
    ASSERT_EQ(res->status, 303);
    const auto [from, to] = res->headers.equal_range("Set-Cookie");
    for (auto it = from; it != to; ++it) {
        EXPECT_NE(it->second.find("SameSite=Strict"), std::string::npos) << it->second;
    }
    const std::string own = site.origin();
    struct Case {
        const char* what;
        httplib::Headers headers;
        bool verified;
    };
    const std::vector<Case> cases = {
        {"the game's own view: no marks at all", {}, true},
        {"typed or begun by the browser", {{"Sec-Fetch-Site", "none"}}, true},
        {"from the site's own page",
         {{"Sec-Fetch-Site", "same-origin"}, {"Referer", own + "/app/user.php"}},
         true},
        {"a link on another site", {{"Sec-Fetch-Site", "cross-site"}}, false},
        {"a page of a neighbouring host", {{"Sec-Fetch-Site", "same-site"}}, false},
        {"a foreign origin", {{"Origin", "http://evil.example"}}, false},
        {"an opaque origin", {{"Origin", "null"}}, false},
        {"a foreign referrer", {{"Referer", "http://evil.example/x"}}, false},
        {"a host that begins like this one", {{"Referer", own + ".evil.example/"}}, false},
    };
    int points = 50;
    int stored = 0;
    for (const auto& k : cases) {
        const int status = site.upload("Ann", points, ann.session, k.headers);
        EXPECT_EQ(status, k.verified ? 200 : 403) << k.what;
        EXPECT_EQ(site.page("/app/stats.php").find(Row("Ann", points)) != std::string::npos,
                  k.verified)
            << k.what;
        stored += k.verified ? 1 : 0;
        --points;
    }
    EXPECT_EQ(site.page("/app/unverified.php").find("Ann"), std::string::npos);
    const std::string all = site.dump();
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), stored);
}

// Strangers' uploads under a player's name (the upload key is in every game)
// are refused and use up none of the name's uploads: the player's own comes
// after five of them, is stored and verified, and none of theirs is listed.
// A name that looks like the player's is refused too; a name of no player
// keeps its five uploads a minute.
TEST_P(Strangers, StrangersCannotUploadUnderAPlayersName) {
    AwayFromTheMinutesEnd();
    Site site(GetParam());
    auto c = site.client();
    Browser maria = site.browser();
    ASSERT_EQ(site.login(*c, maria, "action=register&name=Maria&password=secret1")->status, 303);
    Browser bo = site.browser();
    ASSERT_EQ(site.login(*c, bo, "action=register&name=Bo&password=secret1")->status, 303);
    const std::vector<std::pair<std::string, std::string>> forged = {
        {"Maria", ""},
        {"MARIA", ""},
        {"maria", bo.session},                             // another player's session
        {"Maria", "zunt_session=" + std::string(32, 'a')}, // a made-up one
        {"Maria", maria.device},                           // the device cookie is no session
        {"MAR1A", ""},                                     // a look-alike: 1 for I
    };
    for (const auto& [name, cookie] : forged) {
        EXPECT_EQ(site.upload(name, 90, cookie), 403) << name << " " << cookie;
    }
    EXPECT_EQ(site.upload("Maria", 40, maria.session), 200);
    EXPECT_NE(site.page("/app/stats.php").find(Row("Maria", 40)), std::string::npos);
    const std::string unverified = site.page("/app/unverified.php");
    EXPECT_EQ(unverified.find("MAR"), std::string::npos);
    EXPECT_EQ(unverified.find("ari"), std::string::npos);
    EXPECT_EQ(site.dump(), "40\t10\tMaria\n");
    // No one's name: five a minute, whoever sends them.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(site.upload("Free Player", 10 + i), 200);
    }
    EXPECT_EQ(site.upload("Free Player", 20), 429);
}

// Names no one can mistake: a registration whose name looks like a player's
// (Latin and Cyrillic look-alikes, 0 for O, 1 or l for I, rn for m), mixes
// Latin and Cyrillic letters, holds no letter or digit, or two blanks in a
// row is refused, and so is an upload under such a name; names like them that
// are their own go in.
TEST_P(Strangers, LookAlikeAndMalformedNamesAreRefused) {
    AwayFromTheMinutesEnd();
    Site site(GetParam());
    auto c = site.client();
    // Each registration from an address of its own: an address makes four
    // accounts at once at most.
    int address = 0;
    auto next = [&address] { return "192.0.2." + std::to_string(++address); };
    for (const char* taken : {"Champion", "COP", "Tim", "\xD1\xEE\xED\xFF"}) { // "Соня"
        Browser b = site.browser();
        ASSERT_EQ(site.login(*c, b,
                             "action=register&name=" + percentEncode(taken) + "&password=secret1",
                             next())
                      ->status,
                  303)
            << taken;
    }
    struct Case {
        std::string name;
        const char* says; // the refusal's English words, empty when it goes in
        int uploadStatus;
    };
    const char* alike = "looks too much like another player";
    const std::vector<Case> cases = {
        {"CHAMPI0N", alike, 403},
        {"champ1on", alike, 403},
        {"Champlon", alike, 403},
        {"\xD1\xCE\xD0", alike, 403},                   // "СОР" in Cyrillic letters
        {"Tirn", alike, 403},                           // rn for m
        {"Co\xED\xFF", "mix Latin and Cyrillic", 400},  // "Coня": Latin C and o
        {"\xD1hampion", "mix Latin and Cyrillic", 400}, // "Сhampion": a Cyrillic С
        {"...", "a letter or a digit", 400},
        {"-_-", "a letter or a digit", 400},
        {"Ann  Lee", "two blanks in a row", 400},
        {"Champions", "", 200},
        {"Ann Lee", "", 200},
        {"Ivan 2", "", 200},
        {"\xC8\xE2\xE0\xED", "", 200}, // "Иван"
        {"007", "", 200},
    };
    for (const auto& k : cases) {
        Browser b = site.browser();
        const auto res = site.login(
            *c, b, "action=register&name=" + percentEncode(k.name) + "&password=secret1", next());
        ASSERT_TRUE(res) << k.name;
        if (*k.says) {
            EXPECT_EQ(res->status, 200) << k.name;
            EXPECT_NE(res->body.find(k.says), std::string::npos) << k.name;
        } else {
            EXPECT_EQ(res->status, 303) << k.name;
        }
    }
    // Uploads of names no one has registered keep to the same rules (the
    // names that went in above are players' now: only their sessions upload).
    for (const auto& k : cases) {
        const std::string name = *k.says ? k.name : k.name + "2";
        EXPECT_EQ(site.upload(name, 5), k.uploadStatus) << name;
    }
}

// Everything a stranger sends is counted in the stranger's own throttles:
// with their device cookie, the owner's browser signs in while forty
// addresses send wrong passwords for the name, and a browser without one is
// still held up as before. Meanwhile another player's sign-ins are answered
// within a second, never 503, while sixty-four addresses fill the hashing
// lane with wrong passwords for that name and for names no one has. Both
// floods run on both stores at once, fifty seconds in all.
TEST(StrangersFlood, ThePlayersSignInWhileStrangersGuess) {
    constexpr auto kFlood = std::chrono::seconds(50);
    struct Run {
        std::string store;
        std::unique_ptr<Site> site;
        Browser owner;
        Browser other;
        std::atomic<int> ownerSignedIn{0};
        std::atomic<int> otherSignedIn{0};
        std::atomic<int> otherSlowOr503{0};
        std::atomic<long long> otherSlowest{0};
        std::atomic<int> strangerTries{0};
        std::atomic<int> strangersBusy{0}; // 503s of the flood of the hashing lane
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (const char* store : {"sqlite", "postgresql"}) {
        auto run = std::make_unique<Run>();
        run->store = store;
        run->site = std::make_unique<Site>(store);
        auto c = run->site->client();
        run->owner = run->site->browser();
        ASSERT_EQ(run->site
                      ->login(*c, run->owner, "action=register&name=Maria&password=secret1",
                              "203.0.113.10")
                      ->status,
                  303);
        run->other = run->site->browser();
        ASSERT_EQ(run->site
                      ->login(*c, run->other, "action=register&name=Petar&password=secret1",
                              "203.0.113.20")
                      ->status,
                  303);
        ASSERT_FALSE(run->owner.device.empty());
        run->owner.session.clear();
        run->other.session.clear();
        runs.push_back(std::move(run));
    }
    const auto start = Clock::now();
    std::vector<std::jthread> threads;
    for (auto& run : runs) {
        Run* r = run.get();
        // Forty addresses guess Maria's password for the whole time.
        for (int i = 0; i < 40; ++i) {
            threads.push_back(RecordingThread([r, i, start, kFlood] {
                auto c = r->site->client();
                Browser b = r->site->browser();
                const std::string address = "198.51.100." + std::to_string(i + 1);
                for (int n = 0; Clock::now() - start < kFlood; ++n) {
                    r->site->login(*c, b,
                                   "action=signin&name=Maria&password=guess" + std::to_string(n),
                                   address);
                    ++r->strangerTries;
                }
            }));
        }
        // The owner signs in ten times from their own browser and address.
        threads.push_back(RecordingThread([r, start, kFlood] {
            auto c = r->site->client();
            for (int n = 0; n < 10; ++n) {
                std::this_thread::sleep_until(start + kFlood * (n + 1) / 11);
                Browser b = r->owner;
                const auto res = r->site->login(*c, b, "action=signin&name=Maria&password=secret1",
                                                "203.0.113.10");
                if (res && res->status == 303) {
                    ++r->ownerSignedIn;
                    r->owner.device = b.device;
                }
            }
        }));
    }
    // Sixty-four addresses fill the hashing lane: on one store in the first
    // half, on the other in the second, so that one flood of hashing runs at
    // a time; the other player signs in every two seconds meanwhile.
    for (std::size_t k = 0; k < runs.size(); ++k) {
        Run* r = runs[k].get();
        const auto from = start + kFlood * static_cast<int>(k) / 2;
        const auto until = from + kFlood / 2;
        // Two connections from each address: more than the lane holds.
        for (int i = 0; i < 128; ++i) {
            threads.push_back(RecordingThread([r, i, from, until] {
                std::this_thread::sleep_until(from);
                auto c = r->site->client();
                Browser b = r->site->browser();
                const std::string address = "10.9.0." + std::to_string(i % 64 + 1);
                for (int n = 0; Clock::now() < until; ++n) {
                    const std::string name =
                        i % 2 == 0 ? "Petar"
                                   : "nobody" + std::to_string(i) + "x" + std::to_string(n);
                    const auto res = r->site->login(
                        *c, b, "action=signin&name=" + name + "&password=guess", address);
                    r->strangersBusy += res && res->status == 503 ? 1 : 0;
                }
            }));
        }
        threads.push_back(RecordingThread([r, from, until] {
            auto c = r->site->client();
            std::this_thread::sleep_until(from + std::chrono::seconds(3));
            while (Clock::now() + std::chrono::seconds(2) < until) {
                Browser b = r->other;
                const auto sent = Clock::now();
                const auto res = r->site->login(*c, b, "action=signin&name=Petar&password=secret1",
                                                "203.0.113.20");
                const auto took =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
                if (res && res->status == 303 && took < kAnsweredWithin) {
                    ++r->otherSignedIn;
                } else {
                    ++r->otherSlowOr503;
                }
                r->otherSlowest = std::max<long long>(r->otherSlowest, took.count());
                r->other.device = b.device.empty() ? r->other.device : b.device;
                std::this_thread::sleep_for(std::chrono::seconds(2));
            }
        }));
    }
    for (auto& t : threads) {
        t.join();
    }
    for (auto& run : runs) {
        Run& r = *run;
        EXPECT_GE(r.ownerSignedIn.load(), 9) << r.store;
        EXPECT_GT(r.strangerTries.load(), 40 * 20) << r.store; // they did not stop trying
        if (!kSanitized) {
            EXPECT_GT(r.strangersBusy.load(), 0) << r.store; // the lane was full
            EXPECT_GE(r.otherSignedIn.load(), 8) << r.store;
        }
        EXPECT_GT(r.otherSignedIn.load(), 0) << r.store;
        EXPECT_EQ(r.otherSlowOr503.load(), 0) << r.store << ", slowest " << r.otherSlowest << " ms";
        // A browser without a device cookie of the name is held up as before.
        auto c = r.site->client();
        Browser fresh = r.site->browser();
        EXPECT_EQ(
            r.site->login(*c, fresh, "action=signin&name=Maria&password=secret1", "203.0.113.99")
                ->status,
            429)
            << r.store;
    }
}

// A write that waits for a lock (another program holds the SQLite file's
// write lock, or the PostgreSQL scores table) holds up no page that only
// reads: while uploads queue up behind the lock, the book and the list of
// unverified scores are answered at once, and the uploads after it go in.
TEST_P(Strangers, PagesThatReadAreAnsweredWhileWritesWait) {
    Site site(GetParam(), {"--workers", "2"});
    ASSERT_EQ(site.upload("First", 5), 200);
    std::function<void()> release;
    if (GetParam() == "sqlite") {
        sqlite3* holder = nullptr;
        ASSERT_EQ(sqlite3_open(site.db().c_str(), &holder), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        release = [holder] {
            sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
        };
    } else {
        auto holder = std::make_shared<PostgresSession>(site.db());
        holder->execute("BEGIN; LOCK TABLE scores IN ACCESS EXCLUSIVE MODE");
        release = [holder] { holder->execute("COMMIT"); };
    }
    const auto lockedUntil = Clock::now() + std::chrono::seconds(8);
    std::vector<std::jthread> uploaders;
    for (int i = 0; i < 32; ++i) {
        uploaders.push_back(RecordingThread([&, i] {
            while (Clock::now() < lockedUntil) {
                site.upload("Waiting" + std::to_string(i), 7);
            }
        }));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int answered = 0;
    long long slowest = 0;
    auto c = site.client();
    while (Clock::now() + std::chrono::seconds(1) < lockedUntil) {
        for (const char* path : {"/book.php", "/app/unverified.php"}) {
            if (GetParam() == "postgresql" && std::string(path) == "/app/unverified.php") {
                continue; // the table itself is locked against reading
            }
            const auto sent = Clock::now();
            const auto res = c->Get(path);
            const auto took =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
            slowest = std::max<long long>(slowest, took.count());
            ASSERT_TRUE(res) << path;
            EXPECT_EQ(res->status, 200) << path;
            answered += res->status == 200 ? 1 : 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Well within the lock timeout (2 s) that each waiting upload sits out.
    EXPECT_LT(slowest, 1000);
    EXPECT_GT(answered, 20);
    release();
    for (auto& t : uploaders) {
        t.join();
    }
    EXPECT_EQ(site.upload("After", 9), 200);
    EXPECT_NE(site.page("/app/unverified.php").find("After"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Stores, Strangers, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

} // namespace
