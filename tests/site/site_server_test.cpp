// SPDX-License-Identifier: MIT
// The running zunt-site program, driven over HTTP as the game and a player would.
#include "protective_headers.h"
#include "raw_client.h"
#include "servers.h"
#include "shared_postgres.h"
#include "site_process.h"
#include "test_threads.h"

#include <httplib.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using zunt::site::testing::Arrival;
using zunt::site::testing::ExpectProtectiveHeaders;
using zunt::site::testing::HeaderValues;
using zunt::site::testing::percentEncode;
using zunt::site::testing::postgres;
using zunt::site::testing::PostgresServer;
using zunt::site::testing::PostgresSession;
using zunt::site::testing::RawConnection;
using zunt::site::testing::RecordingThread;
using zunt::site::testing::residentBytes;
using zunt::site::testing::runSite;
using zunt::site::testing::SiteOptions;
using zunt::site::testing::SiteProcess;
using zunt::site::testing::statusOf;
using zunt::site::testing::TempDir;
using zunt::site::testing::WaitsWithin;

namespace {

constexpr const char* kBuildKey = "7e3c5a9d2f4b6018c0e9d7a3b5f21c64";
constexpr const char* kHtml = "text/html; charset=windows-1251";

std::string line(const std::string& page, int number) {
    std::size_t pos = 0;
    for (int n = 1; n < number; ++n) {
        pos = page.find('\n', pos);
        if (pos == std::string::npos) {
            return {};
        }
        ++pos;
    }
    std::string text = page.substr(pos, page.find('\n', pos) - pos);
    if (!text.empty() && text.back() == '\r') {
        text.pop_back();
    }
    return text;
}

// "zunt_session=TOKEN" from a Set-Cookie header.
std::string cookiePair(const httplib::Result& res) {
    const std::string header = res->get_header_value("Set-Cookie");
    return header.substr(0, header.find(';'));
}

// The CSRF token of a page's forms.
std::string formToken(const std::string& page) {
    const std::string field = "name=\"csrf\" value=\"";
    const auto at = page.find(field);
    return at == std::string::npos
               ? std::string()
               : page.substr(at + field.size(),
                             page.find('"', at + field.size()) - at - field.size());
}

// The value of a header in a raw answer (name compared ignoring case), empty
// when missing.
std::string headerOf(const std::string& answer, std::string name) {
    auto lower = [](std::string text) {
        for (char& ch : text) {
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        return text;
    };
    const std::string head = lower(answer.substr(0, answer.find("\r\n\r\n")));
    const std::string key = "\r\n" + lower(name) + ": ";
    const auto at = head.find(key);
    if (at == std::string::npos) {
        return {};
    }
    const auto from = at + key.size();
    return answer.substr(from, head.find("\r\n", from) - from);
}

// The statuses of `count` requests sent at once, each on a connection of its
// own; with `arrivals`, when each answer came.
std::vector<int> AtOnce(int port, int count, const std::function<std::string(int)>& request,
                        std::vector<std::chrono::steady_clock::time_point>* arrivals = nullptr) {
    std::vector<int> statuses(count);
    if (arrivals) {
        arrivals->assign(count, {});
    }
    std::atomic<int> ready{0};
    std::vector<std::jthread> threads;
    for (int i = 0; i < count; ++i) {
        threads.push_back(RecordingThread([&, i] {
            RawConnection c(port);
            std::string bytes;
            {
                const Arrival arrival(ready);
                bytes = request(i);
            }
            while (ready.load() < count) {
                std::this_thread::yield();
            }
            c.send(bytes);
            statuses[i] = statusOf(c.receive(std::chrono::seconds(30)));
            if (arrivals) {
                (*arrivals)[i] = std::chrono::steady_clock::now();
            }
        }));
    }
    for (auto& t : threads) {
        t.join();
    }
    return statuses;
}

int CountOf(const std::vector<int>& statuses, int status) {
    return static_cast<int>(std::count(statuses.begin(), statuses.end(), status));
}

// Limits a process's address space to what it maps now and `headroom` more
// (its soft limit only); the limit it had, std::nullopt when it cannot be set.
std::optional<rlimit> LimitAddressSpace(pid_t pid, long long headroom) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    long long mapped = -1;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) {
            mapped = std::stoll(line.substr(7)) * 1024;
        }
    }
    rlimit old{};
    if (mapped < 0 || prlimit(pid, RLIMIT_AS, nullptr, &old) != 0) {
        return std::nullopt;
    }
    rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>(mapped + headroom);
    if (prlimit(pid, RLIMIT_AS, &tight, nullptr) != 0) {
        return std::nullopt;
    }
    return old;
}

void LiftAddressSpaceLimit(pid_t pid, const rlimit& old) {
    prlimit(pid, RLIMIT_AS, &old, nullptr);
}

class SiteServer : public ::testing::Test {
protected:
    void SetUp() override { start({}); }

    void start(const std::vector<std::string>& extraArgs,
               const std::map<std::string, std::string>& env = {}) {
        client_.reset();
        site_.reset();
        std::vector<std::string> args = {"--db", db()};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        site_ = std::make_unique<SiteProcess>(args, env);
        client_ = std::make_unique<httplib::Client>("127.0.0.1", site_->port());
        client_->set_url_encode(false); // send the targets exactly as written
        // The browser's pre-session cookie and its forms' token, given with
        // the first form page.
        const auto page = client_->Get("/app/login.php");
        ASSERT_TRUE(page);
        const std::string cookie = cookiePair(page);
        ASSERT_EQ(cookie.rfind("zunt_csrf=", 0), 0u) << cookie;
        pre_ = cookie;
        csrf_ = formToken(page->body);
        ASSERT_EQ(csrf_.size(), 64u);
    }

    // The token of the forms this browser sees with `cookie` (a session) too.
    std::string tokenFor(const std::string& cookie) {
        const auto page = get("/book.php", pre_ + "; " + cookie);
        return page ? formToken(page->body) : std::string();
    }

    // The store: an SQLite file here, unless a PostgreSQL database was given.
    std::string db() const {
        return location_.empty() ? (dir_.path() / "site.sqlite").string() : location_;
    }

    std::string dump() const {
        const auto r = runSite({"--dump-scores", "--db", db()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }

    // A form as the browser posts it: with the page's CSRF token and cookie.
    httplib::Result post(const std::string& path, const std::string& body,
                         const std::string& cookie = {}) {
        const std::string token = cookie.empty() ? csrf_ : tokenFor(cookie);
        return postRaw(path, body + "&csrf=" + token, pre_ + (cookie.empty() ? "" : "; " + cookie));
    }

    httplib::Result postRaw(const std::string& path, const std::string& body,
                            const std::string& cookie, const httplib::Headers& extra = {}) {
        httplib::Headers headers = extra;
        if (!cookie.empty()) {
            headers.emplace("Cookie", cookie);
        }
        return client_->Post(path.c_str(), headers, body, "application/x-www-form-urlencoded");
    }

    httplib::Result get(const std::string& path, const std::string& cookie = {}) {
        httplib::Headers headers;
        if (!cookie.empty()) {
            headers.emplace("Cookie", cookie);
        }
        return client_->Get(path.c_str(), headers);
    }

    std::string upload(const std::string& query) { return "/app/receive.php?" + query; }

    // A form posted on a connection of its own, as raw bytes.
    std::string rawPost(const std::string& path, const std::string& body,
                        const std::string& extraHeaders = {}) const {
        const std::string full = body + "&csrf=" + csrf_;
        return "POST " + path + " HTTP/1.1\r\nHost: x\r\nCookie: " + pre_ +
               "\r\nContent-Type: application/x-www-form-urlencoded\r\n" + extraHeaders +
               "Content-Length: " + std::to_string(full.size()) + "\r\nConnection: close\r\n\r\n" +
               full;
    }

    TempDir dir_;
    std::string location_;
    std::string pre_; // "zunt_csrf=..."
    std::string csrf_;
    std::unique_ptr<SiteProcess> site_;
    std::unique_ptr<httplib::Client> client_;
};

// The same site on either store: what the store counts and keeps behaves
// alike on an SQLite file and on a PostgreSQL database.
class OnEitherStore : public SiteServer, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        static int counter = 0;
        if (GetParam() == "postgresql") {
            location_ = postgres->createDatabase("server_" + std::to_string(++counter));
        }
        start({});
    }
};

TEST_F(SiteServer, RegisterSignInAndTheUserPage) {
    // Without a session the user page sends the browser to the login page.
    auto res = get("/app/user.php");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 303);
    EXPECT_EQ(res->get_header_value("Location"), "/app/login.php");

    res = get("/app/login.php");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), kHtml);
    EXPECT_NE(res->body.find("name=\"action\" value=\"signin\""), std::string::npos);
    EXPECT_NE(res->body.find("name=\"action\" value=\"register\""), std::string::npos);

    // "Иван Петров" in Windows-1251, as a browser posts it from a windows-1251 page.
    const std::string name = "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2";
    res = post("/app/login.php", "action=register&name=" + percentEncode(name) +
                                     "&password=secret1&password2=secret1");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 303);
    EXPECT_EQ(res->get_header_value("Location"), "/app/user.php");
    const std::string setCookie = res->get_header_value("Set-Cookie");
    EXPECT_NE(setCookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(setCookie.find("SameSite=Strict"), std::string::npos);
    const std::string cookie = cookiePair(res);
    ASSERT_EQ(cookie.size(), std::string("zunt_session=").size() + 32) << cookie;

    res = get("/app/user.php", cookie);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), kHtml);
    const std::string ninth = line(res->body, 9);
    ASSERT_GE(ninth.size(), 37u);
    EXPECT_EQ(ninth.substr(37, name.size() + 8), name + "!</span>");

    // A signed-in player is sent on to the user page at once.
    res = get("/app/login.php", cookie);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 303);
    EXPECT_EQ(res->get_header_value("Location"), "/app/user.php");

    // Signing in again, with the name in other letter case, opens a second session.
    res = post("/app/login.php",
               "action=signin&name=" + percentEncode("\xE8\xE2\xE0\xED \xCF\xC5\xD2\xD0\xCE\xC2") +
                   "&password=secret1");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 303);
    const std::string second = cookiePair(res);
    EXPECT_NE(second, cookie);
    res = get("/app/user.php", second);
    ASSERT_TRUE(res);
    EXPECT_EQ(line(res->body, 9).substr(37, name.size()), name); // the name as registered

    // Signing out ends that session only.
    res = post("/app/logout.php", "", second);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 303);
    EXPECT_EQ(get("/app/user.php", second)->status, 303);
    EXPECT_EQ(get("/app/user.php", cookie)->status, 200);

    // Sessions live in the database: a restarted site still knows the player.
    start({});
    EXPECT_EQ(get("/app/user.php", cookie)->status, 200);
}

// The top list is kept once for every browser; only the browser whose session
// is valid sees its own name there, and its sign-out form works from the list.
TEST_F(SiteServer, TheTopListNamesOnlyTheSignedInVisitor) {
    auto res = post("/app/login.php", "action=register&name=Ann&password=secret1");
    ASSERT_EQ(res->status, 303);
    const std::string ann = cookiePair(res);
    res = post("/app/login.php", "action=register&name=Bob&password=secret1");
    ASSERT_EQ(res->status, 303);
    const std::string bob = cookiePair(res);
    const std::string forged = "zunt_session=0123456789abcdef0123456789abcdef";

    // Who the list names for which cookie, asked in turn so that a name left
    // in the kept page would show up for the next browser.
    auto named = [&](const std::string& cookie) -> std::string {
        const auto page = get("/app/stats.php", cookie.empty() ? "" : pre_ + "; " + cookie);
        EXPECT_EQ(page->status, 200);
        EXPECT_NE(page->body.find("Top list"), std::string::npos);
        const std::string mark = "Playing as <b>";
        const auto at = page->body.find(mark);
        if (at == std::string::npos) {
            return "";
        }
        return page->body.substr(at + mark.size(),
                                 page->body.find('<', at + mark.size()) - at - mark.size());
    };
    const std::vector<std::pair<std::string, std::string>> turns = {
        {ann, "Ann"}, {"", ""}, {bob, "Bob"}, {forged, ""}, {ann, "Ann"}, {"", ""}};
    for (const auto& [cookie, name] : turns) {
        EXPECT_EQ(named(cookie), name) << cookie;
    }

    // Sign out from the list: back on the list, no longer named; the next
    // visit of the sign-in page shows the form.
    const auto list = get("/app/stats.php", pre_ + "; " + bob);
    res = postRaw("/app/logout.php", "back=stats&csrf=" + formToken(list->body), pre_ + "; " + bob);
    ASSERT_EQ(res->status, 303);
    EXPECT_EQ(res->get_header_value("Location"), "/app/stats.php");
    EXPECT_EQ(named(bob), "");
    EXPECT_EQ(named(ann), "Ann");

    // A session past its 30 days: not named, and led to the sign-in form.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(this->db().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE sessions SET created = created - 31 * 86400", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(named(ann), "");
    for (const std::string& cookie : {ann, bob}) {
        res = get("/app/user.php", pre_ + "; " + cookie);
        EXPECT_EQ(res->status, 303);
        EXPECT_EQ(res->get_header_value("Location"), "/app/login.php");
        res = get("/app/login.php", pre_ + "; " + cookie);
        EXPECT_EQ(res->status, 200);
        EXPECT_NE(res->body.find("name=\"action\" value=\"signin\""), std::string::npos);
    }
}

TEST_F(SiteServer, FailedSignInAndRegistrationShowTheFormAgain) {
    ASSERT_EQ(post("/app/login.php", "action=register&name=Maria&password=secret1")->status, 303);

    struct Case {
        const char* body;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"action=signin&name=Maria&password=wrong12", "Wrong name or password."},
        {"action=signin&name=Nobody&password=secret1", "Wrong name or password."},
        {"action=signin&name=&password=", "Please enter your name and password."},
        {"action=register&name=maria&password=secret1", "This name is taken."},
        {"action=register&name=Mar%21ia&password=secret1", "The name must be"},
        {"action=register&name=ABCDEFGHIJKLMNOPQRS&password=secret1", "The name must be"},
        {"action=register&name=%20Maria&password=secret1", "The name must be"},
        {"action=register&name=Petar&password=short", "The password must be"},
        {"action=register&name=Petar&password=secret1&password2=secret2", "The two passwords"},
    };
    for (const auto& c : cases) {
        const auto res = post("/app/login.php", c.body);
        ASSERT_TRUE(res) << c.body;
        EXPECT_EQ(res->status, 200) << c.body;
        EXPECT_TRUE(res->get_header_value("Set-Cookie").empty()) << c.body;
        EXPECT_NE(res->body.find(c.message), std::string::npos) << c.body;
        EXPECT_NE(res->body.find("value=\"signin\""), std::string::npos) << c.body;
    }
    EXPECT_EQ(post("/app/login.php", "action=dance&name=Maria&password=secret1")->status, 400);
    EXPECT_EQ(post("/app/login.php", "action=signin&name=Maria&password=%zz")->status, 400);
    // The account is unharmed and "Petar" was never created.
    EXPECT_EQ(post("/app/login.php", "action=signin&name=Maria&password=secret1")->status, 303);
    EXPECT_EQ(post("/app/login.php", "action=signin&name=Petar&password=secret1")->status, 200);
    // A made-up or malformed cookie is no session.
    EXPECT_EQ(get("/app/user.php", "zunt_session=00000000000000000000000000000000")->status, 303);
    EXPECT_EQ(get("/app/user.php", "zunt_session=' OR 1=1 --")->status, 303);
}

TEST_F(SiteServer, UploadNeedsTheKeyAndStoresTheNameBytesIntact) {
    const std::string key = std::string("key=") + kBuildKey;
    const std::vector<std::string> refused = {
        "user=Ann&score=10&words=2",
        "key=&user=Ann&score=10&words=2",
        "key=7e3c5a9d2f4b6018c0e9d7a3b5f21c6&user=Ann&score=10&words=2",
        "key=7E3C5A9D2F4B6018C0E9D7A3B5F21C64&user=Ann&score=10&words=2",
        "key=7e3c5a9d2f4b6018c0e9d7a3b5f21c64x&user=Ann&score=10&words=2",
        "KEY=7e3c5a9d2f4b6018c0e9d7a3b5f21c64&user=Ann&score=10&words=2",
        "key=wrong&user=Ann&score=abc&words=2",
    };
    for (const auto& q : refused) {
        const auto res = get(upload(q));
        ASSERT_TRUE(res) << q;
        EXPECT_EQ(res->status, 403) << q;
    }
    const std::vector<std::string> invalid = {
        key + "&user=Ann&score=-1&words=2",
        key + "&user=Ann&score=1.5&words=2",
        key + "&user=Ann&score=&words=2",
        key + "&user=Ann&score=10",
        key + "&user=Ann&score=10&words=1e3",
        key + "&score=10&words=2",
        key + "&user=Ann&score=10&words=%zz",
        key + "&user=Ann&score=10&words=99999999999999999999",
        key + "&user=Ann&score=10&words=2&score=99",
        key + "&user=A%0Ann&score=10&words=2",
    };
    for (const auto& q : invalid) {
        const auto res = get(upload(q));
        ASSERT_TRUE(res) << q;
        EXPECT_EQ(res->status, 400) << q;
    }
    EXPECT_EQ(dump(), "");

    // "Ана & Бо = 1? ив+" with Cyrillic bytes, exactly as the game encodes it.
    const std::string name = "\xC0\xED\xE0 & \xC1\xEE = 1? \xE8\xE2+";
    auto res = get(upload(key + "&user=" + percentEncode(name) + "&score=37&words=4"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), kHtml);
    // A plain "+" stands for a blank, as in any form query; the lone words=0 game counts.
    ASSERT_EQ(get(upload(key + "&user=Ann+Lee&score=0&words=0"))->status, 200);
    EXPECT_EQ(dump(), "37\t4\t" + name + "\n0\t0\tAnn Lee\n");

    // Sent without a session, both are listed apart from the top list, best
    // first, the name escaped.
    EXPECT_NE(get("/app/stats.php")->body.find("No scores yet."), std::string::npos);
    res = get("/app/unverified.php");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), kHtml);
    const std::string row = "\xC0\xED\xE0 &amp; \xC1\xEE = 1? \xE8\xE2+";
    const auto first = res->body.find(row);
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(first, res->body.find("Ann Lee"));
}

TEST_F(SiteServer, SqlAndMarkupInInputStayPlainText) {
    const std::string key = std::string("key=") + kBuildKey;
    const std::string sql = "x'); DROP TABLE scores;--";
    const std::string markup = "<script>alert(1)</script>";
    ASSERT_EQ(get(upload(key + "&user=" + percentEncode(sql) + "&score=5&words=1"))->status, 200);
    ASSERT_EQ(get(upload(key + "&user=" + percentEncode(markup) + "&score=6&words=1"))->status,
              200);
    ASSERT_EQ(
        get(upload(key + "&user=" + percentEncode("' OR '1'='1") + "&score=7&words=1"))->status,
        200);
    EXPECT_EQ(dump(), "5\t1\t" + sql + "\n6\t1\t" + markup + "\n7\t1\t' OR '1'='1\n");
    const auto stats = get("/app/unverified.php");
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->body.find("<script>"), std::string::npos);
    EXPECT_NE(stats->body.find("&lt;script&gt;"), std::string::npos);

    // A quote-laden sign-in neither gets in nor breaks the accounts.
    ASSERT_EQ(post("/app/login.php", "action=register&name=Zoe&password=secret1")->status, 303);
    const auto res = post("/app/login.php", "action=signin&name=" + percentEncode("Zoe' --") +
                                                "&password=" + percentEncode("' OR '1'='1"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(post("/app/login.php", "action=signin&name=Zoe&password=secret1")->status, 303);
}

TEST_F(SiteServer, UploadKeyComesFromTheKeyFileOrTheEnvironment) {
    const std::string keyFile = (dir_.path() / "upload.key").string();
    std::ofstream(keyFile) << "0123456789abcdef0123456789abcdef\n";
    const std::string query = "&user=Kim&score=3&words=1";

    start({"--upload-key-file", keyFile});
    EXPECT_EQ(get(upload(std::string("key=") + kBuildKey + query))->status, 403);
    EXPECT_EQ(get(upload("key=0123456789abcdef0123456789abcdef" + query))->status, 200);

    start({}, {{"ZUNT_UPLOAD_KEY", "fedcba9876543210fedcba9876543210"}});
    EXPECT_EQ(get(upload(std::string("key=") + kBuildKey + query))->status, 403);
    EXPECT_EQ(get(upload("key=fedcba9876543210fedcba9876543210" + query))->status, 200);
    EXPECT_EQ(dump(), "3\t1\tKim\n3\t1\tKim\n");

    // Outside a development run, no key file, no start: the built-in key is no secret.
    const auto none = runSite({"--db", db(), "127.0.0.1", "0"}, {{"ZUNT_UPLOAD_KEY", "x"}});
    EXPECT_NE(none.exitCode, 0);
    EXPECT_NE(none.err.find("--upload-key-file is needed"), std::string::npos) << none.err;
    EXPECT_EQ(none.out, "");

    // A named key file that cannot be read stops the start; the key is never printed.
    const auto missing = runSite(
        {"--db", db(), "--upload-key-file", (dir_.path() / "none.key").string(), "127.0.0.1", "0"});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err.find(kBuildKey), std::string::npos);
}

TEST_F(SiteServer, OtherPagesAndCommandLine) {
    for (const char* path : {"/", "/book.php", "/designer.php", "/app/stats.php"}) {
        const auto res = get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 200) << path;
        EXPECT_EQ(res->get_header_value("Content-Type"), kHtml) << path;
        EXPECT_EQ(res->body.rfind("<!DOCTYPE html>", 0), 0u) << path;
        EXPECT_NE(res->body.find("</html>"), std::string::npos) << path;
    }
    EXPECT_NE(get("/")->body.find("href=\"/book.php\""), std::string::npos);
    EXPECT_EQ(get("/no-such-page.php")->status, 404);
    EXPECT_EQ(get("/site.css")->status, 200);

    const auto help = runSite({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: zunt-site"), std::string::npos);
    EXPECT_NE(runSite({"127.0.0.1"}).exitCode, 0);
    EXPECT_NE(runSite({"--db", db(), "127.0.0.1", "port"}).exitCode, 0);
    EXPECT_NE(runSite({"--bogus", "127.0.0.1", "0"}).exitCode, 0);
    const auto noDb = runSite({"--dump-scores", "--db", (dir_.path() / "typo.sqlite").string()});
    EXPECT_NE(noDb.exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "typo.sqlite"));
    // The port is taken: the second site cannot start.
    const auto busy = runSite({"--db", db(), "127.0.0.1", std::to_string(site_->port())});
    EXPECT_NE(busy.exitCode, 0);
    EXPECT_EQ(busy.out, "");
    // SIGTERM ends the site cleanly.
    EXPECT_EQ(site_->stop(), 0);
}

// A number on the command line is read whole: a value with a unit, a blank, a
// sign, no digits at all, "nan" or "inf", or one past either end of its range
// stops the start with a message that names the option, and exit status 2.
// The values at the very ends of each range start the site.
TEST(SiteCommandLine, NumbersAreReadWholeAndWithinTheirRange) {
    TempDir dir;
    const std::string db = (dir.path() / "site.sqlite").string();
    struct Option {
        const char* name;
        std::vector<const char*> bad;
    };
    const std::vector<const char*> badSeconds = {"nan", "NaN", "inf", "-inf", "5s",    "2min", "",
                                                 " 5",  "5 ",  "+5",  "0x10", "1e999", "five"};
    const std::vector<const char*> badWhole = {
        "4x", "", " 4", "+4", "1.5", "1e2", "0x4", "four", "99999999999999999999"};
    auto with = [](std::vector<const char*> list, std::initializer_list<const char*> more) {
        list.insert(list.end(), more);
        return list;
    };
    const std::vector<Option> options = {
        {"--db-connect-timeout", with(badSeconds, {"0.09", "600.01", "0", "-1"})},
        {"--db-statement-timeout", with(badSeconds, {"0.09", "600.01", "0", "-1"})},
        {"--db-lock-timeout", with(badSeconds, {"0.09", "600.01", "0", "-1"})},
        {"--refusal-hold", with(badSeconds, {"-0.01", "60.01", "-0.5"})},
        {"--workers", with(badWhole, {"0", "257", "-1"})},
        {"--hash-workers", with(badWhole, {"0", "65", "-1"})},
        {"--max-connections", with(badWhole, {"0", "1000001", "-1"})},
    };
    for (const auto& option : options) {
        for (const char* value : option.bad) {
            const auto r =
                runSite({"--development", "--db", db, option.name, value, "127.0.0.1", "0"});
            EXPECT_EQ(r.exitCode, 2) << option.name << " '" << value << "'";
            EXPECT_EQ(r.err.rfind(std::string("zunt-site: ") + option.name + " needs", 0), 0u)
                << option.name << " '" << value << "': " << r.err;
            EXPECT_EQ(r.out, "") << option.name << " '" << value << "'";
        }
        // The option as the last word, with no value after it.
        const auto r = runSite({"--development", "--db", db, "127.0.0.1", "0", option.name});
        EXPECT_EQ(r.exitCode, 2) << option.name;
        EXPECT_NE(r.err.find(option.name), std::string::npos) << r.err;
    }
    for (const char* port : {"80x", " 80", "+80", "65536", "0x50", ""}) {
        const auto r = runSite({"--development", "--db", db, "127.0.0.1", port});
        EXPECT_EQ(r.exitCode, 2) << port;
        EXPECT_NE(r.err.find("PORT must be"), std::string::npos) << port << ": " << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(db)); // refused before the store is opened
    const std::vector<std::vector<std::string>> edges = {
        {"--db-connect-timeout", "0.1", "--db-statement-timeout", "600", "--db-lock-timeout", "1e1",
         "--refusal-hold", "0", "--workers", "1", "--hash-workers", "64", "--max-connections",
         "1000000"},
        {"--db-connect-timeout", "600", "--db-statement-timeout", "0.1", "--db-lock-timeout", "600",
         "--refusal-hold", "60", "--workers", "256", "--hash-workers", "1", "--max-connections",
         "1"},
    };
    for (const auto& args : edges) {
        std::vector<std::string> all = {"--db", db};
        all.insert(all.end(), args.begin(), args.end());
        SiteProcess site(all);
        RawConnection c(site.port());
        c.send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_EQ(statusOf(c.receive(std::chrono::seconds(5))), 200) << args[1];
        EXPECT_EQ(site.stop(), 0);
    }
}

TEST_F(SiteServer, ImplausibleUploadsAndOtherMethodsStoreNothing) {
    const std::string key = std::string("key=") + kBuildKey;
    struct Case {
        std::string query;
        int status;
    };
    const std::vector<Case> cases = {
        {"&user=&score=10&words=2", 400},
        {"&user=+++&score=10&words=2", 400},
        {"&user=%20%A0%20&score=10&words=2", 400},
        {"&user=Ann&score=41&words=2", 400}, // above 20 points a word
        {"&user=Ann&score=1&words=0", 400},
        {"&user=Ann&score=1000000000000000000&words=2", 400},
        {"&user=Ann&score=10&words=10001", 400},
        {"&user=Ann&score=40&words=2", 200}, // exactly 20 a word
        {"&user=Ann&score=200000&words=10000", 200},
    };
    for (const auto& c : cases) {
        const auto res = get(upload(key + c.query));
        ASSERT_TRUE(res) << c.query;
        EXPECT_EQ(res->status, c.status) << c.query;
    }
    const std::string good = upload(key + "&user=Bo&score=5&words=1");
    const auto head = client_->Head(good.c_str());
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 405);
    EXPECT_EQ(head->get_header_value("Allow"), "GET");
    EXPECT_EQ(post(good, "")->status, 405);
    EXPECT_EQ(client_->Put(good.c_str(), "", "text/plain")->status, 405);
    EXPECT_EQ(client_->Delete(good.c_str())->status, 405);
    EXPECT_EQ(dump(), "40\t2\tAnn\n200000\t10000\tAnn\n");
    // Pages take HEAD without a body; methods a page does not take are refused.
    const auto stats = client_->Head("/app/stats.php");
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->status, 200);
    EXPECT_TRUE(stats->body.empty());
    EXPECT_EQ(post("/app/stats.php", "")->status, 405);
    EXPECT_EQ(post("/nothing-here", "")->status, 404);
}

TEST_P(OnEitherStore, SignInIsThrottledPerNameAndTheRightPasswordWorksAfterTheWait) {
    ASSERT_EQ(post("/app/login.php", "action=register&name=Maria&password=secret1")->status, 303);
    // A NUL byte is not the end of the password, and control bytes never sign in.
    for (const char* bad : {"secret1%00", "secret1%00x", "secret1%0A"}) {
        const auto res =
            post("/app/login.php", std::string("action=signin&name=Maria&password=") + bad);
        ASSERT_TRUE(res) << bad;
        EXPECT_EQ(res->status, 200) << bad;
        EXPECT_NE(res->body.find("Wrong name or password."), std::string::npos) << bad;
    }
    EXPECT_NE(post("/app/login.php", "action=register&name=Petar&password=secret%0012")
                  ->body.find("control characters"),
              std::string::npos);
    // Three failures so far; guesses in a row are mostly not even tried: three
    // more, and one more for each wait (1 s, 2 s, 4 s, ...) that ran out while
    // they were sent. A refusal comes only after half what is left of its wait
    // (a second at most), so a guesser that does not wait is slowed down.
    int wrong = 0;
    int throttled = 0;
    // The first refusal: how long it took, and how long after the guess
    // before it (the one that began the wait of 1 s) it was sent.
    std::chrono::steady_clock::duration firstRefusal{};
    std::chrono::steady_clock::duration sinceTheWaitBegan{};
    std::chrono::steady_clock::time_point lastTried{};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        const auto sent = std::chrono::steady_clock::now();
        const auto res =
            post("/app/login.php", "action=signin&name=MARIA&password=guess" + std::to_string(i));
        ASSERT_TRUE(res);
        if (res->status == 429) {
            if (++throttled == 1) {
                firstRefusal = std::chrono::steady_clock::now() - sent;
                sinceTheWaitBegan = sent - lastTried;
            }
            EXPECT_FALSE(res->get_header_value("Retry-After").empty());
            EXPECT_NE(res->body.find("Too many tries"), std::string::npos);
            EXPECT_NE(res->body.find("\xD2\xE2\xFA\xF0\xE4\xE5 \xEC\xED\xEE\xE3\xEE"),
                      std::string::npos); // "Твърде много"
        } else {
            EXPECT_EQ(res->status, 200);
            ++wrong;
            lastTried = sent;
        }
    }
    const auto took = std::chrono::steady_clock::now() - start;
    // Held for half of what was left of the wait (less a little for the time
    // the site took to reach the check).
    EXPECT_GE(firstRefusal,
              (std::chrono::seconds(1) - sinceTheWaitBegan) / 2 - std::chrono::milliseconds(50));
    int lapsed = 0;
    for (auto wait = std::chrono::seconds(1), end = wait; end <= took; wait *= 2, end += wait) {
        ++lapsed;
    }
    EXPECT_LE(wrong, 3 + lapsed);
    // Each refusal is held half of what is left of its wait (to the
    // millisecond): seventeen guesses that do not wait outlast the first wait
    // of a second, so at least one more guess is tried.
    EXPECT_GE(wrong, 4);
    EXPECT_EQ(wrong + throttled, 20);
    // During the wait even the right password is turned away: asked right
    // after a refusal that left more than two seconds of its wait, so that it
    // comes within the wait however long the password checks before it took.
    int tried = 3 + wrong; // every try counted for the name from this address
    int leftOfWait = 0;
    for (int i = 0; leftOfWait < 3; ++i) {
        ASSERT_LT(i, 40) << "no wait of more than two seconds began";
        const auto res =
            post("/app/login.php", "action=signin&name=Maria&password=more" + std::to_string(i));
        ASSERT_TRUE(res);
        if (res->status == 200) {
            ++tried;
            leftOfWait = 0;
        } else {
            ASSERT_EQ(res->status, 429);
            leftOfWait = std::atoi(res->get_header_value("Retry-After").c_str());
        }
    }
    const auto refused = post("/app/login.php", "action=signin&name=Maria&password=secret1");
    ASSERT_EQ(refused->status, 429);
    const int wait = std::atoi(refused->get_header_value("Retry-After").c_str());
    // Never more than the whole wait: after six free tries it is a second,
    // doubled with each try after them.
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 1 << (tried - 6));
    EXPECT_LE(wait, leftOfWait);
    // ... and after it, it signs in at once.
    std::this_thread::sleep_for(std::chrono::seconds(wait) + std::chrono::milliseconds(100));
    EXPECT_EQ(post("/app/login.php", "action=signin&name=Maria&password=secret1")->status, 303);
}

TEST_F(SiteServer, SignInIsThrottledPerAddressAcrossNames) {
    // Twenty free wrong tries from one address and the one after them, each
    // for another name; the next waits.
    std::vector<int> statuses;
    for (int i = 0; i < 22; ++i) {
        const auto res = post("/app/login.php",
                              "action=signin&name=nobody" + std::to_string(i) + "&password=x1");
        ASSERT_TRUE(res);
        statuses.push_back(res->status);
    }
    std::vector<int> expected(21, 200);
    expected.push_back(429);
    EXPECT_EQ(statuses, expected);
}

// Every length rule holds on both sides of its value: the longest (or
// shortest) allowed goes through, one byte past it is refused.
TEST_F(SiteServer, LengthLimitsHoldOnBothSidesOfTheirValues) {
    struct Case {
        std::string path;
        std::string body; // empty: a GET of the path
        int status;
        const char* says; // what the answer holds, when it matters
    };
    const std::string key = std::string("key=") + kBuildKey;
    const std::vector<Case> cases = {
        {"/app/login.php", "action=register&name=Six&password=abcdef", 303, nullptr},
        {"/app/login.php", "action=register&name=Five&password=abcde", 200, "The password must be"},
        {"/app/login.php", "action=register&name=Long&password=" + std::string(128, 'p'), 303,
         nullptr},
        {"/app/login.php", "action=register&name=Longer&password=" + std::string(129, 'p'), 200,
         "The password must be"},
        {"/app/login.php", "action=signin&name=Long&password=" + std::string(128, 'p'), 303,
         nullptr},
        {"/app/login.php", "action=signin&name=Six&password=" + std::string(1024, 'w'), 200,
         "Wrong name or password."},
        {"/app/login.php", "action=signin&name=Six&password=" + std::string(1025, 'w'), 200,
         "Please enter your name and password."},
        {"/book.php", "name=" + std::string(40, 'n') + "&text=" + std::string(2000, 't'), 303,
         nullptr},
        {upload(key + "&user=" + std::string(100, 'u') + "&score=1&words=1"), "", 200, nullptr},
        {upload(key + "&user=" + std::string(101, 'u') + "&score=1&words=1"), "", 400, nullptr},
    };
    for (const auto& c : cases) {
        const auto res = c.body.empty() ? get(c.path) : post(c.path, c.body);
        const std::string what = c.path.substr(0, 40) + " " + c.body.substr(0, 50);
        ASSERT_TRUE(res) << what;
        EXPECT_EQ(res->status, c.status) << what;
        if (c.says) {
            EXPECT_NE(res->body.find(c.says), std::string::npos) << what;
        }
    }
    EXPECT_NE(get("/book.php")->body.find(std::string(2000, 't')), std::string::npos);
    EXPECT_EQ(dump(), "1\t1\t" + std::string(100, 'u') + "\n");
}

// Thirty new accounts a minute of the clock from every address together:
// thirty-two registrations at once from eight addresses (four each, as many as
// one address may make at once) make exactly thirty.
TEST_F(SiteServer, RegistrationsPerMinuteStopAtThirty) {
    start({"--behind-proxy", "--hash-workers", "32"});
    while (std::time(nullptr) % 60 > 54) { // the limit counts per minute of the clock
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const auto statuses = AtOnce(site_->port(), 32, [&](int i) {
        return rawPost("/app/login.php",
                       "action=register&name=r" + std::to_string(i) + "&password=secret1",
                       "X-Real-IP: 198.51.100." + std::to_string(1 + i % 8) + "\r\n");
    });
    EXPECT_EQ(CountOf(statuses, 303), 30);
    EXPECT_EQ(CountOf(statuses, 429), 2);
}

// The forms' token is the site's own, signed and bound to the browser: a pair
// the site never issued, another browser's token, a foreign Origin, or the
// token from before the sign-in are refused; behind TLS the cookies carry the
// __Host- prefix and the Secure flag.
TEST_P(OnEitherStore, FormsNeedATokenTheSiteIssuedToThisBrowser) {
    std::string made;
    for (int i = 0; i < 16; ++i) {
        made += "ab";
    }
    httplib::Client stranger("127.0.0.1", site_->port());
    const auto strangerPage = stranger.Get("/app/login.php");
    ASSERT_TRUE(strangerPage);
    const std::string strangerToken = formToken(strangerPage->body);
    const std::string form = "action=register&name=Nina&password=secret1";
    struct Case {
        std::string body;
        std::string cookie;
        httplib::Headers headers;
    };
    const std::vector<Case> cases = {
        {form, "", {}},
        {form, pre_, {}},
        {form + "&csrf=" + csrf_, "", {}},
        {form + "&csrf=" + made, "zunt_csrf=" + made, {}},
        {form + "&csrf=" + strangerToken, pre_, {}},
        {form + "&csrf=" + csrf_ + "&csrf=" + csrf_, pre_, {}},
        {form + "&csrf=" + csrf_, pre_, {{"Origin", "http://evil.example"}}},
        {form + "&csrf=" + csrf_, pre_, {{"Origin", "null"}}},
    };
    for (const auto& c : cases) {
        const auto res = postRaw("/app/login.php", c.body, c.cookie, c.headers);
        ASSERT_TRUE(res) << c.body;
        EXPECT_EQ(res->status, 403) << c.body << " / " << c.cookie;
    }
    EXPECT_EQ(postRaw("/book.php", "name=a&text=b", "")->status, 403);
    // Nina was never made.
    EXPECT_EQ(post("/app/login.php", "action=signin&name=Nina&password=secret1")->status, 200);

    // The site's own origin is welcome; the sign-in brings a new pre-session.
    const std::string origin = "http://127.0.0.1:" + std::to_string(site_->port());
    auto res = postRaw("/app/login.php", form + "&csrf=" + csrf_, pre_, {{"Origin", origin}});
    ASSERT_EQ(res->status, 303);
    const std::string session = cookiePair(res);
    std::size_t newPre = 0;
    for (const auto& [k, v] : res->headers) {
        newPre += k == "Set-Cookie" && v.rfind("zunt_csrf=", 0) == 0 && v.find(pre_) != 0 ? 1 : 0;
    }
    EXPECT_EQ(newPre, 1u);
    // Signed in, the token from before no longer fits; the session's own does.
    EXPECT_EQ(postRaw("/app/logout.php", "csrf=" + csrf_, pre_ + "; " + session)->status, 403);
    EXPECT_EQ(post("/app/logout.php", "", session)->status, 303);

    // Directly reached, the forwarded scheme is not believed.
    const httplib::Headers https = {{"X-Forwarded-Proto", "https"}};
    res = postRaw("/app/login.php", "action=signin&name=Nina&password=secret1&csrf=" + csrf_, pre_,
                  https);
    ASSERT_EQ(res->status, 303);
    EXPECT_EQ(res->get_header_value("Set-Cookie").find("Secure"), std::string::npos);
    // Behind the proxy it is: the cookies are __Host- ones, Secure.
    start({"--behind-proxy"});
    const auto page = client_->Get("/app/login.php", https);
    ASSERT_TRUE(page);
    const std::string preCookie = cookiePair(page);
    EXPECT_EQ(preCookie.rfind("__Host-zunt_csrf=", 0), 0u) << preCookie;
    EXPECT_NE(page->get_header_value("Set-Cookie").find("; Path=/;"), std::string::npos);
    EXPECT_NE(page->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);
    res = postRaw("/app/login.php",
                  "action=signin&name=Nina&password=secret1&csrf=" + formToken(page->body),
                  preCookie, https);
    ASSERT_EQ(res->status, 303);
    EXPECT_EQ(res->get_header_value("Set-Cookie").rfind("__Host-zunt_session=", 0), 0u);
    EXPECT_NE(res->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);
    // Over TLS the plain names mean nothing.
    EXPECT_EQ(postRaw("/app/login.php", "action=signin&name=Nina&password=secret1&csrf=" + csrf_,
                      pre_, https)
                  ->status,
              403);
    res = post("/app/login.php", "action=signin&name=Nina&password=secret1");
    ASSERT_EQ(res->status, 303);
    EXPECT_EQ(res->get_header_value("Set-Cookie").find("Secure"), std::string::npos);
}

TEST_F(SiteServer, TheBookTakesMessagesAndShowsTheNewestFirst) {
    auto page = get("/book.php", pre_);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("name=\"csrf\" value=\"" + csrf_ + "\""), std::string::npos);
    EXPECT_NE(page->body.find("No messages yet."), std::string::npos);

    // "Ана" and markup, as a browser posts them from the windows-1251 page.
    auto res = post("/book.php", "name=%C0%ED%E0&text=" + percentEncode("<b>bold</b>\r\nline 2"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 303);
    EXPECT_EQ(res->get_header_value("Location"), "/book.php");
    ASSERT_EQ(post("/book.php", "name=Bo&text=second")->status, 303);
    page = get("/book.php");
    const std::string body = page->body;
    const auto first = body.find("<span class=\"author\">Bo</span>");
    const auto second = body.find("<span class=\"author\">\xC0\xED\xE0</span>");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_NE(body.find("&lt;b&gt;bold&lt;/b&gt;\nline 2"), std::string::npos);
    EXPECT_EQ(body.find("<b>bold"), std::string::npos);

    // Bad messages are shown back with the reason; the fourth in a row waits.
    struct Case {
        std::string body;
        const char* reason;
    };
    const std::vector<Case> bad = {
        {"name=&text=hi", "The name must be"},
        {"name=" + std::string(41, 'n') + "&text=hi", "The name must be"},
        {"name=Bo&text=+++", "The message must be"},
        {"name=Bo&text=" + std::string(2001, 't'), "The message must be"},
        {"name=Bo&text=a%07b", "The message must be"},
    };
    for (const auto& c : bad) {
        res = post("/book.php", c.body);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << c.body.substr(0, 50);
        EXPECT_NE(res->body.find(c.reason), std::string::npos) << c.body.substr(0, 50);
    }
    ASSERT_EQ(post("/book.php", "name=Cy&text=third")->status, 303);
    res = post("/book.php", "name=Cy&text=fourth");
    EXPECT_EQ(res->status, 429);
    EXPECT_EQ(get("/book.php")->body.find("fourth"), std::string::npos);

    // A signed-in player finds the name filled in.
    res = post("/app/login.php", "action=register&name=Zara&password=secret1");
    ASSERT_EQ(res->status, 303);
    page = get("/book.php", cookiePair(res));
    EXPECT_NE(page->body.find("id=\"book-name\" type=\"text\" name=\"name\" value=\"Zara\""),
              std::string::npos);
}

// The list of unverified scores is made as the top list is: the best hundred.
TEST_F(SiteServer, TheListsShowTheBestHundredInOrder) {
    const std::string key = std::string("key=") + kBuildKey;
    ASSERT_NE(get("/app/unverified.php")->body.find("No scores yet."), std::string::npos);
    // 105 uploads: points i % 50, words 5 (so that 20 a word holds), names apart.
    for (int i = 0; i < 105; ++i) {
        const std::string q =
            key + "&user=p" + std::to_string(i) + "&score=" + std::to_string(i % 50) + "&words=5";
        ASSERT_EQ(get(upload(q))->status, 200) << i;
    }
    ASSERT_EQ(get(upload(key + "&user=%3Cb%3E%26&score=49&words=6"))->status, 200);
    const std::string body = get("/app/unverified.php")->body;
    std::size_t rows = 0;
    for (std::size_t at = body.find("<tr><td"); at != std::string::npos;
         at = body.find("<tr><td", at + 1)) {
        ++rows;
    }
    EXPECT_EQ(rows, 100u);
    // First the one with more words, then the 49s in the order they came.
    const auto a = body.find("<td class=\"num\">1.</td><td class=\"name\">&lt;b&gt;&amp;</td>");
    const auto b = body.find("<td class=\"num\">2.</td><td class=\"name\">p49</td>");
    const auto c = body.find("<td class=\"num\">3.</td><td class=\"name\">p99</td>");
    EXPECT_NE(a, std::string::npos);
    EXPECT_NE(b, std::string::npos);
    EXPECT_NE(c, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_NE(body.find("<td class=\"num\">100.</td>"), std::string::npos);
}

// Misbehaving clients, straight at the site: endless header lines are cut off
// early and cost no lasting memory, trickling clients block no one, a body
// beyond the cap is refused, and a kept-alive connection answers at once.
TEST_F(SiteServer, HostileClientsAreCutOffEarly) {
    const int port = site_->port();
    const int pid = site_->pid();
    std::vector<std::jthread> floods;
    std::atomic<int> cutOff{0};
    for (int i = 0; i < 14; ++i) {
        floods.push_back(RecordingThread([&] {
            RawConnection c(port);
            c.send("GET / HTTP/1.1\r\nHost: x\r\n");
            const std::string lines = [] {
                std::string s;
                for (int k = 0; k < 10000; ++k) {
                    s += "X-A: b\r\n";
                }
                return s;
            }();
            for (int k = 0; k < 100; ++k) { // 10^6 lines
                if (!c.send(lines)) {
                    ++cutOff;
                    return;
                }
            }
            const std::string answer = c.receive(std::chrono::seconds(2));
            if (statusOf(answer) == 431 || answer.empty()) {
                ++cutOff;
            }
        }));
    }
    for (auto& t : floods) {
        t.join();
    }
    EXPECT_EQ(cutOff.load(), 14);
    EXPECT_LT(residentBytes(pid), 200LL * 1024 * 1024);

    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 50; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port));
        slow.back()->send("G");
    }
    const auto before = std::chrono::steady_clock::now();
    const auto res = get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));

    // A long header within the cap is read; one beyond it is refused as such.
    struct HeaderCase {
        std::size_t bytes;
        int status;
    };
    for (const HeaderCase c : {HeaderCase{12000, 200}, HeaderCase{20000, 431}}) {
        RawConnection one(port);
        one.send("GET / HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(c.bytes, 'a') + "\r\n\r\n");
        EXPECT_EQ(statusOf(one.receive(std::chrono::seconds(2))), c.status) << c.bytes;
    }

    RawConnection big(port);
    big.send("POST /book.php HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n");
    EXPECT_EQ(statusOf(big.receive(std::chrono::seconds(2))), 413);

    RawConnection keep(port);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(keep.send("GET /designer.php HTTP/1.1\r\nHost: x\r\n\r\n"));
        ASSERT_EQ(statusOf(keep.receive(std::chrono::seconds(2))), 200) << i;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
}

// Connections beyond the cap are closed at once; the ones held keep working and
// a place that comes free is taken again.
TEST_F(SiteServer, OpenConnectionsAreCapped) {
    start({"--max-connections", "20"});
    client_.reset(); // the fixture's own kept-alive connection
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 20; ++i) {
        held.push_back(std::make_unique<RawConnection>(site_->port()));
        ASSERT_TRUE(held.back()->send("GET /designer.php HTTP/1.1\r\nHost: x\r\n\r\n"));
        ASSERT_EQ(statusOf(held.back()->receive(std::chrono::seconds(2))), 200) << i;
    }
    RawConnection over(site_->port());
    over.send("GET /designer.php HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(over.receive(std::chrono::seconds(2)), "");
    ASSERT_TRUE(held.front()->send("GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(statusOf(held.front()->receive(std::chrono::seconds(2))), 200);
    held.pop_back();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    RawConnection again(site_->port());
    again.send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(statusOf(again.receive(std::chrono::seconds(2))), 200);
}

// An upload that waits for the database's write lock (held here by another
// program) keeps no one from the top list.
TEST_F(SiteServer, AWaitingUploadStallsNoReader) {
    const std::string key = std::string("key=") + kBuildKey;
    ASSERT_EQ(get(upload(key + "&user=First&score=5&words=1"))->status, 200);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::jthread uploader = RecordingThread([&] {
        httplib::Client c("127.0.0.1", site_->port());
        c.set_url_encode(false);
        const auto res = c.Get(upload(key + "&user=Waiting&score=7&words=1").c_str());
        EXPECT_TRUE(res && res->status == 200);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto before = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) {
        const auto page = get("/app/unverified.php");
        ASSERT_TRUE(page);
        EXPECT_NE(page->body.find("First"), std::string::npos);
        EXPECT_EQ(page->body.find("Waiting"), std::string::npos);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    uploader.join();
    EXPECT_NE(get("/app/unverified.php")->body.find("Waiting"), std::string::npos);
}

// Twenty upload streams and a kill -9 in their midst: every upload that was
// answered 200 is in the database, and the database is sound.
TEST_F(SiteServer, KillDuringUploadsLosesNoAcknowledgedScore) {
    const int port = site_->port();
    std::atomic<bool> stop{false};
    std::vector<std::set<std::string>> acknowledged(20);
    std::vector<std::jthread> streams;
    for (int s = 0; s < 20; ++s) {
        streams.push_back(RecordingThread([&, s] {
            httplib::Client c("127.0.0.1", port);
            c.set_url_encode(false);
            for (int i = 0; !stop; ++i) {
                const std::string name = "s" + std::to_string(s) + "-" + std::to_string(i);
                const auto res = c.Get(("/app/receive.php?key=" + std::string(kBuildKey) +
                                        "&user=" + name + "&score=10&words=1")
                                           .c_str());
                if (!res) {
                    return;
                }
                if (res->status == 200) {
                    acknowledged[s].insert(name);
                }
            }
        }));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    site_->stop(SIGKILL);
    stop = true;
    for (auto& t : streams) {
        t.join();
    }
    std::set<std::string> stored;
    std::size_t lines = 0;
    std::istringstream in(dump());
    for (std::string line; std::getline(in, line); ++lines) {
        stored.insert(line.substr(line.rfind('\t') + 1));
    }
    std::size_t acked = 0;
    for (const auto& set : acknowledged) {
        for (const auto& name : set) {
            ++acked;
            EXPECT_TRUE(stored.count(name)) << name;
        }
    }
    EXPECT_GT(acked, 100u);
    EXPECT_EQ(stored.size(), lines); // nothing stored twice
    const auto check = runSite({"--check", "--db", db()});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_EQ(check.out, "ok\n");
}

// An upload is verified when it comes with the signed-in session of the
// account of that name; only verified ones make the top list, which is made
// anew as soon as one enters it. A registered name takes no upload without
// its session. A name uploads at most five games a minute.
TEST_P(OnEitherStore, UploadsAreVerifiedBySessionAndLimitedPerName) {
    // Not at the very end of a minute: the limit counts per minute of the clock.
    while (std::time(nullptr) % 60 > 54) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const std::string key = std::string("key=") + kBuildKey;
    auto res = post("/app/login.php", "action=register&name=Ann&password=secret1");
    ASSERT_EQ(res->status, 303);
    const std::string ann = cookiePair(res);
    EXPECT_NE(get("/app/stats.php")->body.find("No scores yet."), std::string::npos);
    struct Case {
        std::string user;
        std::string cookie;
        int status;
        bool verified;
    };
    const std::vector<Case> cases = {
        {"Ann", ann, 200, true}, // the session of that account
        {"ANN", ann, 200, true}, // the same name in other letter case
        {"Bo", ann, 200, false}, // another name under Ann's session
        {"Ann", "", 403, false}, // no session: Ann's name is hers alone
        {"Ann", "zunt_session=" + std::string(32, 'a'), 403, false}, // a made-up one
    };
    int points = 40;
    for (const auto& c : cases) {
        const std::string q =
            key + "&user=" + c.user + "&score=" + std::to_string(points) + "&words=2";
        ASSERT_EQ(get(upload(q), c.cookie)->status, c.status) << c.user << " " << c.cookie;
        const std::string row = "<td class=\"name\">" + c.user + "</td><td class=\"num\">" +
                                std::to_string(points) + "</td>";
        EXPECT_EQ(get("/app/stats.php")->body.find(row) != std::string::npos, c.verified) << row;
        EXPECT_EQ(get("/app/unverified.php")->body.find(row) != std::string::npos,
                  c.status == 200 && !c.verified)
            << row;
        --points;
    }
    // Two uploads of ANN so far (the refused ones count for nothing): three
    // more go in, the sixth waits for the next minute.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(get(upload(key + "&user=ann&score=1&words=1"), ann)->status, 200);
    }
    const auto msLeft = 60000 - std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                        .count() %
                                    60000;
    res = get(upload(key + "&user=Ann&score=1&words=1"), ann);
    EXPECT_EQ(res->status, 429);
    // What is left of the minute, less the second at most the answer is held.
    const int wait = std::atoi(res->get_header_value("Retry-After").c_str());
    EXPECT_GE(wait, std::max<long long>(1, (msLeft - 2000) / 1000)) << msLeft;
    EXPECT_LE(wait, (msLeft + 999) / 1000) << msLeft;
    EXPECT_EQ(get(upload(key + "&user=Bo&score=1&words=1"))->status, 200); // other names go on
    const std::string stored = dump();
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 7);
}

// Every answer carries the protective headers: pages, redirects, refusals of
// the site and of the server itself, a store that does not answer (503), a
// full hashing lane (503) and a failure of the site's own (500); every 429 and
// 503 says when to come back.
TEST_F(SiteServer, EveryAnswerCarriesTheProtectiveHeaders) {
    start({"--db-lock-timeout", "0.2", "--hash-workers", "1"});
    const std::string longHeader = "X-Long: " + std::string(20000, 'a') + "\r\n";
    struct Case {
        std::string request;
        int status;
    };
    const std::vector<Case> cases = {
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", 200},
        {"GET /app/stats.php HTTP/1.1\r\nHost: x\r\n\r\n", 200},
        {"GET /site.css HTTP/1.1\r\nHost: x\r\n\r\n", 200},
        {"GET /app/user.php HTTP/1.1\r\nHost: x\r\n\r\n", 303},
        {"GET /app/receive.php?key=no HTTP/1.1\r\nHost: x\r\n\r\n", 403},
        {rawPost("/app/login.php", "action=signin&name=a&password=b"), 200},
        {"POST /book.php HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 403},
        {"GET /none HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"PUT / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 405},
        {"GET / HTTP/1.1\r\n\r\n", 400},
        {"BAD\r\n\r\n", 400},
        {"POST /book.php HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n", 413},
        {"GET / HTTP/1.1\r\nHost: x\r\n" + longHeader + "\r\n", 431},
        {"POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 501},
    };
    auto answerTo = [&](const std::string& request) {
        RawConnection raw(site_->port());
        raw.send(request);
        return raw.receive(std::chrono::seconds(5));
    };
    for (const auto& c : cases) {
        const std::string answer = answerTo(c.request);
        const std::string what = c.request.substr(0, 40);
        EXPECT_EQ(statusOf(answer), c.status) << what;
        ExpectProtectiveHeaders(answer, what);
    }
    // No page holds inline script or style, so the policy takes nothing away.
    for (const char* path :
         {"/", "/app/login.php", "/app/stats.php", "/book.php", "/designer.php"}) {
        const std::string body = get(path)->body;
        EXPECT_EQ(body.find("<script"), std::string::npos) << path;
        EXPECT_EQ(body.find("style="), std::string::npos) << path;
        EXPECT_EQ(body.find("<style"), std::string::npos) << path;
    }
    // A 429 of the site says when to come back.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(
            statusOf(answerTo(rawPost("/book.php", "name=Bo&text=hello" + std::to_string(i)))),
            303);
    }
    std::string answer = answerTo(rawPost("/book.php", "name=Bo&text=again"));
    EXPECT_EQ(statusOf(answer), 429);
    EXPECT_EQ(HeaderValues(answer, "Retry-After").size(), 1u);
    ExpectProtectiveHeaders(answer, "the book's 429");

    // The store's write lock held by another program past the lock timeout.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    answer = answerTo("GET /app/receive.php?key=" + std::string(kBuildKey) +
                      "&user=Late&score=5&words=1 HTTP/1.1\r\nHost: x\r\n\r\n");
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(statusOf(answer), 503);
    EXPECT_EQ(HeaderValues(answer, "Retry-After").size(), 1u);
    ExpectProtectiveHeaders(answer, "a locked store's 503");

    // One hashing thread and 64 places behind it: sign-ins sent at once
    // beyond those are refused by the server itself.
    std::vector<std::string> answers(100);
    {
        std::vector<std::unique_ptr<RawConnection>> connections;
        for (int i = 0; i < 100; ++i) {
            connections.push_back(std::make_unique<RawConnection>(site_->port()));
        }
        for (int i = 0; i < 100; ++i) {
            connections[i]->send(rawPost("/app/login.php", "action=signin&name=n" +
                                                               std::to_string(i) + "&password=x"));
        }
        for (int i = 0; i < 100; ++i) {
            answers[i] = connections[i]->receive(std::chrono::seconds(30));
        }
    }
    const auto full = std::find_if(answers.begin(), answers.end(),
                                   [](const std::string& a) { return statusOf(a) == 503; });
    ASSERT_NE(full, answers.end());
    EXPECT_EQ(HeaderValues(*full, "Retry-After").size(), 1u);
    ExpectProtectiveHeaders(*full, "a full lane's 503");

    // No memory left for a password hash: the site's own failure, 500; the
    // site goes on once there is.
    const auto limit = LimitAddressSpace(site_->pid(), 40LL << 20);
    ASSERT_TRUE(limit) << "cannot limit the site's memory";
    answer = answerTo(rawPost("/app/login.php", "action=register&name=Mem&password=secret1"));
    LiftAddressSpaceLimit(site_->pid(), *limit);
    EXPECT_EQ(statusOf(answer), 500) << answer.substr(0, 200);
    ExpectProtectiveHeaders(answer, "the site's own 500");
    EXPECT_EQ(
        statusOf(answerTo(rawPost("/app/login.php", "action=register&name=Mem&password=secret1"))),
        303);
}

// What one reader of the bytes could frame differently from another is
// refused, and the connection closed: no request hides in another's body.
TEST_F(SiteServer, TheFramingIsStrict) {
    const std::string smuggled = "GET /designer.php HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string chunk = "0\r\n\r\n";
    struct Case {
        std::string head;
        std::string body;
        int status;
    };
    const std::vector<Case> cases = {
        {"Transfer-Encoding: chunked, identity\r\n", smuggled, 400},
        {"Transfer-Encoding: identity\r\nContent-Length: 44\r\n", smuggled, 400},
        {"Transfer-Encoding: gzip\r\n", smuggled, 400},
        {"Transfer-Encoding: gzip, chunked\r\n", chunk + smuggled, 501},
        {"Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", chunk + smuggled, 400},
        {"Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", chunk + smuggled, 400},
    };
    for (const auto& c : cases) {
        RawConnection raw(site_->port());
        raw.send("POST /book.php HTTP/1.1\r\nHost: x\r\n" + c.head + "\r\n" + c.body);
        const std::string answer = raw.receive(std::chrono::seconds(2));
        EXPECT_EQ(statusOf(answer), c.status) << c.head;
        EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << c.head << ": a second answer";
    }
    for (const std::string& hosts : {std::string(""), std::string("Host: x\r\nHost: y\r\n")}) {
        RawConnection raw(site_->port());
        raw.send("GET / HTTP/1.1\r\n" + hosts + "\r\n");
        EXPECT_EQ(statusOf(raw.receive(std::chrono::seconds(2))), 400) << hosts;
    }
    // A plain chunked body is read as one.
    RawConnection chunked(site_->port());
    chunked.send("POST /book.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                 "5\r\nname=\r\n0\r\n\r\n" +
                 smuggled);
    const std::string answers = chunked.receive(std::chrono::seconds(2));
    EXPECT_EQ(statusOf(answers), 403); // read whole: it only lacks its token
}

// A text of no-break spaces is blank; the log names the client (the
// forwarded one behind the proxy), logs what was refused, and never the key.
TEST_P(OnEitherStore, TheBookRefusesBlankTextsAndTheLogNamesTheClient) {
    for (const char* body : {"name=%A0%A0&text=hello", "name=Bo&text=%A0+%A0%0D%0A%A0"}) {
        const auto res = post("/book.php", body);
        ASSERT_TRUE(res) << body;
        EXPECT_EQ(res->status, 400) << body;
    }
    EXPECT_NE(get("/book.php")->body.find("No messages yet."), std::string::npos);

    const auto log = dir_.path() / "site.log";
    client_.reset();
    site_.reset();
    site_ =
        std::make_unique<SiteProcess>(std::vector<std::string>{"--db", db(), "--behind-proxy"},
                                      std::map<std::string, std::string>{}, SiteOptions{log, {}});
    RawConnection direct(site_->port());
    direct.send("GET /app/receive.php?key=" + std::string(kBuildKey) +
                "&user=Kim&score=3&words=1 HTTP/1.1\r\nHost: x\r\nX-Real-IP: 203.0.113.9\r\n\r\n");
    EXPECT_EQ(statusOf(direct.receive(std::chrono::seconds(2))), 200);
    RawConnection refused(site_->port());
    refused.send("NOT HTTP AT ALL\r\n\r\n");
    EXPECT_EQ(statusOf(refused.receive(std::chrono::seconds(2))), 400);
    site_->stop();
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("203.0.113.9 GET /app/receive.php 200\n"), std::string::npos) << text;
    EXPECT_NE(text.find("127.0.0.1 - - 400\n"), std::string::npos) << text;
    EXPECT_EQ(text.find(kBuildKey), std::string::npos) << text;
}

// Sixty-four registrations at once from one address make four accounts; the
// hashing lane takes what it can and refuses the rest with 503, while the
// pages, which never wait behind it, answer at once.
TEST_P(OnEitherStore, ARegistrationFloodMakesFewAccountsAndStallsNoPage) {
    std::atomic<bool> done{false};
    std::atomic<int> pageFailures{0};
    std::jthread reader = RecordingThread([&] {
        httplib::Client c("127.0.0.1", site_->port());
        while (!done) {
            const auto res = c.Get("/");
            pageFailures += res && res->status == 200 ? 0 : 1;
        }
    });
    const auto statuses = AtOnce(site_->port(), 64, [&](int i) {
        return rawPost("/app/login.php",
                       "action=register&name=flood" + std::to_string(i) + "&password=secret1");
    });
    done = true;
    reader.join();
    EXPECT_EQ(CountOf(statuses, 303), 4);
    EXPECT_EQ(CountOf(statuses, 303) + CountOf(statuses, 429) + CountOf(statuses, 503), 64);
    EXPECT_EQ(pageFailures.load(), 0);
    // The flood made no other account: a fifth name is still free.
    EXPECT_EQ(post("/app/login.php", "action=signin&name=flood63&password=secret1")->status,
              statuses[63] == 303 ? 303 : 200);
}

// A client that registers again and again without waiting gets each refusal
// only a second after it asked, told what is left of the wait.
TEST_F(SiteServer, AClientThatDoesNotWaitIsSlowedDown) {
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(post("/app/login.php",
                       "action=register&name=free" + std::to_string(i) + "&password=secret1")
                      ->status,
                  303);
    }
    for (int i = 0; i < 3; ++i) {
        const auto sent = std::chrono::steady_clock::now();
        const auto res = post("/app/login.php", "action=register&name=more" + std::to_string(i) +
                                                    "&password=secret1");
        const auto took = std::chrono::steady_clock::now() - sent;
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 429);
        EXPECT_GE(took, std::chrono::milliseconds(950));
        EXPECT_LT(took, std::chrono::seconds(3)); // a second, and the answer's own time
        // A minute's wait, less the second the answer was held.
        const int left = std::atoi(res->get_header_value("Retry-After").c_str());
        EXPECT_GE(left, 50);
        EXPECT_LE(left, 59);
    }
}

// A hundred wrong passwords at once for one name get exactly the free tries.
// With as many hashing threads as tries at once, the tries reach the store
// together rather than one password check apart; refusals come at once, so
// that the answers take no longer than the count.
TEST_P(OnEitherStore, ConcurrentWrongPasswordsGetExactlyTheFreeTries) {
    start({"--hash-workers", "64", "--refusal-hold", "0"});
    ASSERT_EQ(post("/app/login.php", "action=register&name=Maria&password=secret1")->status, 303);
    const auto sent = std::chrono::steady_clock::now();
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    const auto statuses = AtOnce(
        site_->port(), 100,
        [&](int i) {
            return rawPost("/app/login.php",
                           "action=signin&name=Maria&password=guess" + std::to_string(i));
        },
        &arrivals);
    // One more for each wait that can have run out while they were counted:
    // the last refusal, answered at once, came after the last count.
    auto lastCounted = sent;
    for (int i = 0; i < 100; ++i) {
        if (statuses[i] == 429) {
            lastCounted = std::max(lastCounted, arrivals[i]);
        }
    }
    const auto span = lastCounted - sent;
    EXPECT_GE(CountOf(statuses, 200), 6);
    EXPECT_LE(CountOf(statuses, 200), 6 + WaitsWithin(span))
        << std::chrono::duration<double>(span).count() << " s";
    EXPECT_EQ(CountOf(statuses, 200) + CountOf(statuses, 429) + CountOf(statuses, 503), 100);
}

// A stranger's guesses from one address never keep the player out at theirs;
// guesses from many addresses still slow the name down.
TEST_P(OnEitherStore, AStrangerCannotLockAPlayerOut) {
    // Refusals at once: the stranger's thirty guesses all fall within one wait.
    start({"--behind-proxy", "--refusal-hold", "0"});
    ASSERT_EQ(post("/app/login.php", "action=register&name=Maria&password=secret1")->status, 303);
    auto from = [&](const std::string& address, const std::string& password) {
        return postRaw("/app/login.php",
                       "action=signin&name=Maria&password=" + password + "&csrf=" + csrf_, pre_,
                       {{"X-Real-IP", address}})
            ->status;
    };
    int stranger = 0;
    for (int i = 0; i < 30; ++i) {
        stranger += from("198.51.100.7", "guess" + std::to_string(i)) == 200 ? 1 : 0;
    }
    EXPECT_EQ(stranger, 6);
    EXPECT_EQ(from("198.51.100.7", "secret1"), 429);
    EXPECT_EQ(from("203.0.113.5", "secret1"), 303);
    // Fourteen more addresses, one guess each: twenty wrong guesses in all pass
    // and the one after them, then the name waits, whoever asks.
    int tried = 0;
    for (int i = 0; i < 16; ++i) {
        tried += from("192.0.2." + std::to_string(i + 1), "guess") == 200 ? 1 : 0;
    }
    EXPECT_EQ(tried, 15);
    EXPECT_EQ(from("192.0.2.100", "guess"), 429);
}

// The store held by another program past the lock timeout (the SQLite file's
// write lock, a PostgreSQL table lock): the upload is answered 503 with
// Retry-After (not stored, not claimed), the pages that need no database and
// the kept top list answer meanwhile, and afterwards all is well.
TEST_P(OnEitherStore, ALockHeldTooLongIsAPassingFault) {
    start({"--db-lock-timeout", "0.3"});
    const std::string key = std::string("key=") + kBuildKey;
    ASSERT_EQ(get("/app/stats.php")->status, 200); // kept from now on
    std::function<void()> release;
    if (GetParam() == "sqlite") {
        sqlite3* holder = nullptr;
        ASSERT_EQ(sqlite3_open(db().c_str(), &holder), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        release = [holder] {
            sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
        };
    } else {
        auto holder = std::make_shared<PostgresSession>(db());
        holder->execute("BEGIN; LOCK TABLE scores IN ACCESS EXCLUSIVE MODE");
        release = [holder] { holder->execute("COMMIT"); };
    }
    const auto res = get(upload(key + "&user=Late&score=5&words=1"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503);
    EXPECT_FALSE(res->get_header_value("Retry-After").empty());
    for (const char* path :
         {"/", "/app/login.php", "/designer.php", "/site.css", "/app/stats.php"}) {
        const auto page = get(path);
        ASSERT_TRUE(page) << path;
        EXPECT_EQ(page->status, 200) << path;
    }
    release();
    EXPECT_EQ(get(upload(key + "&user=OnTime&score=5&words=1"))->status, 200);
    EXPECT_EQ(dump(), "5\t1\tOnTime\n");
}

// The site run in a time zone of its machine's own.
class InTimeZone : public SiteServer, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { start({}, {{"TZ", GetParam()}}); }
};

// The days on the lists and in the book are days of UTC, wherever the site
// runs: a score and a message at the first and the last second of a UTC day
// show that day in a zone ahead of UTC by 14 hours and one behind by 3:30.
TEST_P(InTimeZone, ListsAndTheBookShowUtcDays) {
    constexpr long long kFirstSecond = 1766275200; // 2025-12-21 00:00:00 UTC
    constexpr long long kLastSecond = kFirstSecond + 86399;
    // The zone is known here (tzdata): in it, one of the two falls on another day.
    const std::string zone = GetParam();
    if (zone != "UTC") {
        const char* old = std::getenv("TZ");
        const std::string saved = old ? old : "";
        setenv("TZ", zone.c_str(), 1);
        tzset();
        std::set<int> days;
        for (const std::time_t t : {std::time_t(kFirstSecond), std::time_t(kLastSecond)}) {
            std::tm local{};
            localtime_r(&t, &local);
            days.insert(local.tm_mday);
        }
        old ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
        tzset();
        ASSERT_NE(days, (std::set<int>{21})) << zone << " is not a known time zone here";
    }
    const std::string key = std::string("key=") + kBuildKey;
    ASSERT_EQ(get(upload(key + "&user=First&score=10&words=1"))->status, 200);
    ASSERT_EQ(get(upload(key + "&user=Last&score=5&words=1"))->status, 200);
    ASSERT_EQ(post("/book.php", "name=First&text=one")->status, 303);
    ASSERT_EQ(post("/book.php", "name=Last&text=two")->status, 303);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(this->db().c_str(), &db), SQLITE_OK);
    const std::string times =
        "UPDATE scores SET received = CASE points WHEN 10 THEN " + std::to_string(kFirstSecond) +
        " ELSE " + std::to_string(kLastSecond) +
        " END; UPDATE book SET written = CASE text WHEN x'6F6E65' THEN " +
        std::to_string(kFirstSecond) + " ELSE " + std::to_string(kLastSecond) + " END";
    ASSERT_EQ(sqlite3_exec(db, times.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    auto count = [](const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++n;
        }
        return n;
    };
    const std::string list = get("/app/unverified.php")->body;
    EXPECT_EQ(count(list, "<td class=\"date\">2025-12-21</td>"), 2u) << list;
    const std::string book = get("/book.php")->body;
    EXPECT_EQ(count(book, "<time>2025-12-21</time>"), 2u) << book;
}

INSTANTIATE_TEST_SUITE_P(Zones, InTimeZone,
                         ::testing::Values("UTC", "Pacific/Kiritimati", "America/St_Johns"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

INSTANTIATE_TEST_SUITE_P(Stores, OnEitherStore, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

} // namespace
