// SPDX-License-Identifier: MIT
// The site as it runs on the internet: two zunt-site instances on one real
// PostgreSQL 15 database, behind a real nginx with the site's proxy settings.
#include "protective_headers.h"
#include "raw_client.h"
#include "servers.h"
#include "shared_postgres.h"
#include "site_process.h"
#include "test_threads.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <strings.h>
#include <thread>

using namespace zunt::site::testing;
using zunt::site::testing::RecordingThread;

namespace {

constexpr const char* kBuildKey = "7e3c5a9d2f4b6018c0e9d7a3b5f21c64";

std::string uploadTarget(const std::string& name, int points, int words) {
    return "/app/receive.php?key=" + std::string(kBuildKey) + "&user=" + name +
           "&score=" + std::to_string(points) + "&words=" + std::to_string(words);
}

// The CSRF token of a page's forms.
std::string formToken(const std::string& page) {
    const std::string field = "name=\"csrf\" value=\"";
    const auto at = page.find(field);
    return at == std::string::npos ? std::string() : page.substr(at + field.size(), 64);
}

// A browser's pre-session cookie ("zunt_csrf=...") and its forms' token.
struct Browser {
    std::string cookie;
    std::string token;
};

Browser OpenBrowser(httplib::Client& client, const httplib::Headers& headers = {}) {
    const auto page = client.Get("/app/login.php", headers);
    if (!page) {
        return {};
    }
    const std::string set = page->get_header_value("Set-Cookie");
    return {set.substr(0, set.find(';')), formToken(page->body)};
}

std::string RawForm(const Browser& b, const std::string& path, const std::string& body) {
    const std::string full = body + "&csrf=" + b.token;
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nCookie: " + b.cookie +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(full.size()) + "\r\nConnection: close\r\n\r\n" + full;
}

// The value of a header in a raw answer, empty when missing.
std::string headerOf(const std::string& answer, const std::string& name) {
    const std::string head = answer.substr(0, answer.find("\r\n\r\n"));
    std::size_t at = 0;
    while ((at = head.find("\r\n", at)) != std::string::npos) {
        at += 2;
        if (strncasecmp(head.c_str() + at, (name + ": ").c_str(), name.size() + 2) == 0) {
            const auto from = at + name.size() + 2;
            return head.substr(from, head.find("\r\n", from) - from);
        }
    }
    return {};
}

// What a player's browser is shown must carry these, whoever made the answer.
void ExpectProtectiveHeaders(const std::string& answer, const std::string& what,
                             bool overTls = false) {
    zunt::site::testing::ExpectProtectiveHeaders(answer, what, overTls);
}

// An answer of cpp-httplib's client as the raw head it came with.
std::string AsRaw(const httplib::Result& res) {
    std::string raw = "HTTP/1.1 " + std::to_string(res->status) + " -\r\n";
    for (const auto& [name, value] : res->headers) {
        raw += name + ": " + value + "\r\n";
    }
    return raw + "\r\n" + res->body;
}

std::size_t rowsOf(const std::string& page) {
    std::size_t rows = 0;
    for (auto at = page.find("<tr><td"); at != std::string::npos;
         at = page.find("<tr><td", at + 1)) {
        ++rows;
    }
    return rows;
}

class Proxied : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        uri_ = postgres->createDatabase("proxied_" + std::to_string(++counter));
        for (int i = 0; i < 2; ++i) {
            sites_.push_back(std::make_unique<SiteProcess>(
                std::vector<std::string>{"--db", uri_, "--behind-proxy"}));
        }
        nginx_ =
            std::make_unique<NginxServer>(std::vector<int>{sites_[0]->port(), sites_[1]->port()});
    }

    std::string uri_;
    std::vector<std::unique_ptr<SiteProcess>> sites_;
    std::unique_ptr<NginxServer> nginx_;
};

TEST_F(Proxied, BothInstancesShowEveryUploadAndNginxLimitsUploads) {
    httplib::Client front("127.0.0.1", nginx_->port());
    front.set_url_encode(false);
    const auto first = std::chrono::steady_clock::now();
    for (int i = 0; i < 12; ++i) {
        const auto res = front.Get(uploadTarget("n" + std::to_string(i), 10 + i, 2).c_str());
        ASSERT_TRUE(res) << i;
        ASSERT_EQ(res->status, 200) << i << "\n" << nginx_->errorLog();
    }
    for (const auto& site : sites_) {
        httplib::Client direct("127.0.0.1", site->port());
        const auto page = direct.Get("/app/unverified.php");
        ASSERT_TRUE(page);
        EXPECT_EQ(rowsOf(page->body), 12u);
        EXPECT_NE(page->body.find("<td class=\"num\">1.</td><td class=\"name\">n11</td>"),
                  std::string::npos);
    }
    // One address that uploads far faster than any player gets 429 from nginx:
    // twenty uploads beyond the first at once, then two a second. (Names
    // apart, so that the site's own limit per name plays no part.)
    int passed = 12;
    for (int i = 0; i < 40; ++i) {
        const auto res = front.Get(uploadTarget("b" + std::to_string(i), 1, 1).c_str());
        ASSERT_TRUE(res);
        ASSERT_TRUE(res->status == 200 || res->status == 429) << res->status;
        passed += res->status == 200 ? 1 : 0;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - first).count();
    EXPECT_GE(passed, 21);
    EXPECT_LE(passed, 22 + static_cast<int>(2 * seconds)) << seconds << " s";
    // Reading a form page is never limited.
    for (int i = 0; i < 30; ++i) {
        const auto form = front.Get("/app/login.php");
        ASSERT_TRUE(form);
        EXPECT_EQ(form->status, 200);
    }
}

// The instances count failed sign-ins in the shared database: guesses spread
// over both by nginx are throttled as if one instance had them all.
TEST_F(Proxied, SignInThrottleHoldsAcrossInstances) {
    // As many hashing threads as tries sent at once: every try is counted
    // when it comes, none after another's password check; refusals come at
    // once, so that the answers take no longer than the count.
    sites_.clear();
    nginx_.reset();
    for (int i = 0; i < 2; ++i) {
        sites_.push_back(std::make_unique<SiteProcess>(std::vector<std::string>{
            "--db", uri_, "--behind-proxy", "--hash-workers", "64", "--refusal-hold", "0"}));
    }
    nginx_ = std::make_unique<NginxServer>(std::vector<int>{sites_[0]->port(), sites_[1]->port()});
    httplib::Client front("127.0.0.1", nginx_->port());
    const Browser browser = OpenBrowser(front);
    ASSERT_EQ(browser.token.size(), 64u);
    const httplib::Headers headers = {{"Cookie", browser.cookie}};
    auto post = [&](const std::string& body) {
        return front.Post("/app/login.php", headers, body + "&csrf=" + browser.token,
                          "application/x-www-form-urlencoded");
    };
    ASSERT_EQ(post("action=register&name=Maria&password=secret1")->status, 303);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(post("action=signin&name=Maria&password=wrong" + std::to_string(i))->status, 200)
            << i;
    }
    // Five free failures; of three more sent at once one is tried and starts
    // the wait, the other two are turned away, whichever instance has them.
    // (Sent at once, they are counted within the wait however long the
    // password check of the one tried takes.)
    std::vector<int> three(3);
    {
        std::atomic<int> set{0};
        std::vector<std::jthread> guesses;
        for (int i = 0; i < 3; ++i) {
            guesses.push_back(RecordingThread([&, i] {
                RawConnection c(nginx_->port());
                const std::string request =
                    RawForm(browser, "/app/login.php",
                            "action=signin&name=Maria&password=more" + std::to_string(i));
                ++set;
                while (set.load() < 3) {
                    std::this_thread::yield();
                }
                c.send(request);
                three[i] = statusOf(c.receive(std::chrono::seconds(30)));
            }));
        }
    }
    std::sort(three.begin(), three.end());
    EXPECT_EQ(three, (std::vector<int>{200, 429, 429}));

    // A hundred wrong passwords at once for a fresh name from ten addresses,
    // spread by nginx over both instances: twenty wrong tries for the name in
    // all and the one after them, however they were spread (and one more for
    // each wait that can have run out while they were counted).
    ASSERT_EQ(post("action=register&name=Petar&password=secret1")->status, 303);
    const auto sent = std::chrono::steady_clock::now();
    std::vector<int> answers(100);
    std::vector<std::chrono::steady_clock::time_point> arrivals(100);
    std::atomic<int> ready{0};
    std::vector<std::jthread> threads;
    for (int i = 0; i < 100; ++i) {
        threads.push_back(RecordingThread([&, i] {
            RawConnection c(nginx_->port(), "127.0.0." + std::to_string(2 + i % 10));
            std::string request;
            {
                const Arrival arrival(ready);
                request = RawForm(browser, "/app/login.php",
                                  "action=signin&name=Petar&password=g" + std::to_string(i));
            }
            while (ready.load() < 100) {
                std::this_thread::yield();
            }
            c.send(request);
            answers[i] = statusOf(c.receive(std::chrono::seconds(30)));
            arrivals[i] = std::chrono::steady_clock::now();
        }));
    }
    for (auto& t : threads) {
        t.join();
    }
    threads.clear();
    // The last refusal, answered at once, came after the last count.
    auto lastCounted = sent;
    for (int i = 0; i < 100; ++i) {
        if (answers[i] == 429) {
            lastCounted = std::max(lastCounted, arrivals[i]);
        }
    }
    const auto span = lastCounted - sent;
    const auto tried = std::count(answers.begin(), answers.end(), 200);
    EXPECT_GE(tried, 21);
    EXPECT_LE(tried, 21 + WaitsWithin(span)) << std::chrono::duration<double>(span).count() << " s";
    EXPECT_EQ(std::count(answers.begin(), answers.end(), 200) +
                  std::count(answers.begin(), answers.end(), 429) +
                  std::count(answers.begin(), answers.end(), 503),
              100);
}

// A verified score that enters the top list reaches the kept list of every
// instance within a second; one that does not enter leaves it as it is.
TEST_F(Proxied, TheKeptTopListFollowsEveryInstanceWithinASecond) {
    httplib::Client a("127.0.0.1", sites_[0]->port());
    httplib::Client b("127.0.0.1", sites_[1]->port());
    const Browser browser = OpenBrowser(a);
    const auto signedIn = a.Post("/app/login.php", {{"Cookie", browser.cookie}},
                                 "action=register&name=Ann&password=secret1&csrf=" + browser.token,
                                 "application/x-www-form-urlencoded");
    ASSERT_EQ(signedIn->status, 303);
    const std::string set = signedIn->get_header_value("Set-Cookie");
    const httplib::Headers session = {{"Cookie", set.substr(0, set.find(';'))}};
    ASSERT_NE(b.Get("/app/stats.php")->body.find("No scores yet."), std::string::npos);
    a.set_url_encode(false);
    ASSERT_EQ(a.Get(uploadTarget("Ann", 40, 2).c_str(), session)->status, 200);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < deadline) {
        seen =
            b.Get("/app/stats.php")->body.find("<td class=\"name\">Ann</td>") != std::string::npos;
    }
    EXPECT_TRUE(seen);
    EXPECT_NE(a.Get("/app/stats.php")->body.find("<td class=\"name\">Ann</td>"), std::string::npos);
}

// The database held up by a table lock, then stopped outright, then restarted:
// the pages that need no database answer all along on both instances, what
// needs it gets 503 with Retry-After (never 500, never a false success), and
// after the restart no request fails.
TEST_F(Proxied, AStalledDatabaseLeavesThePagesThatNeedNoneAnswering) {
    sites_.clear();
    nginx_.reset();
    for (int i = 0; i < 2; ++i) {
        sites_.push_back(std::make_unique<SiteProcess>(
            std::vector<std::string>{"--db", uri_, "--behind-proxy", "--db-statement-timeout", "1",
                                     "--db-lock-timeout", "0.5", "--db-connect-timeout", "1"}));
    }
    nginx_ = std::make_unique<NginxServer>(std::vector<int>{sites_[0]->port(), sites_[1]->port()});
    httplib::Client front("127.0.0.1", nginx_->port());
    front.set_url_encode(false);
    ASSERT_EQ(front.Get(uploadTarget("Before", 5, 1).c_str())->status, 200);
    auto check = [&](const char* stage) {
        for (const auto& site : sites_) {
            httplib::Client direct("127.0.0.1", site->port());
            for (const char* path : {"/", "/app/login.php", "/designer.php", "/app/stats.php"}) {
                const auto res = direct.Get(path);
                ASSERT_TRUE(res) << stage << " " << path;
                EXPECT_EQ(res->status, 200) << stage << " " << path;
            }
        }
        const auto upload = front.Get(uploadTarget("During", 5, 1).c_str());
        ASSERT_TRUE(upload) << stage;
        EXPECT_EQ(upload->status, 503) << stage;
        EXPECT_FALSE(upload->get_header_value("Retry-After").empty()) << stage;
    };
    for (const auto& site : sites_) {
        httplib::Client(("127.0.0.1"), site->port()).Get("/app/stats.php"); // kept from now on
    }
    {
        PostgresSession holder(uri_);
        holder.execute("BEGIN; LOCK TABLE scores IN ACCESS EXCLUSIVE MODE");
        check("table locked");
        holder.execute("COMMIT");
    }
    // Refused by the lock timeout, the upload was not stored. (One sent to a
    // stopped server may still be stored when it goes on: its 503 means
    // "not known", never a success that did not happen.)
    EXPECT_EQ(runSite({"--dump-scores", "--db", uri_}).out.find("During"), std::string::npos);
    postgres->pause();
    check("database stopped");
    postgres->resume();
    postgres->restart();
    int failed = 0;
    for (int i = 0; i < 20; ++i) {
        httplib::Client direct("127.0.0.1", sites_[i % 2]->port());
        direct.set_url_encode(false);
        const auto res = direct.Get(uploadTarget("After" + std::to_string(i), 5, 1).c_str());
        failed += res && res->status == 200 ? 0 : 1;
        const auto page = direct.Get("/app/unverified.php");
        failed += page && page->status == 200 ? 0 : 1;
    }
    EXPECT_EQ(failed, 0);
}

// nginx's own answers (429 of its limits, 413, 400, 502 with no instance up)
// carry the protective headers, its 429 says when to come back, and neither
// its access log nor its error log ever holds the upload key.
TEST_F(Proxied, NginxsOwnAnswersCarryTheHeadersAndItsLogsNoKey) {
    httplib::Client front("127.0.0.1", nginx_->port());
    front.set_url_encode(false);
    int limited = 0;
    for (int i = 0; i < 40; ++i) {
        RawConnection c(nginx_->port());
        c.send("GET " + uploadTarget("n" + std::to_string(i), 1, 1) +
               " HTTP/1.1\r\nHost: x\r\n\r\n");
        const std::string answer = c.receive(std::chrono::seconds(5));
        ExpectProtectiveHeaders(answer, "upload " + std::to_string(i));
        if (statusOf(answer) == 429) {
            ++limited;
            EXPECT_FALSE(headerOf(answer, "Retry-After").empty());
        }
    }
    EXPECT_GT(limited, 0);
    struct Case {
        std::string request;
        int status;
    };
    const std::vector<Case> cases = {
        {"POST /book.php HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n", 413},
        {"GET /\x01 HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", 200},
    };
    for (const auto& c : cases) {
        RawConnection raw(nginx_->port());
        raw.send(c.request);
        const std::string answer = raw.receive(std::chrono::seconds(5));
        EXPECT_EQ(statusOf(answer), c.status) << c.request;
        ExpectProtectiveHeaders(answer, c.request.substr(0, 30));
    }
    // No instance up: nginx's 502, and an upload that fails upstream.
    sites_.clear();
    RawConnection down(nginx_->port());
    down.send("GET " + uploadTarget("lost", 1, 1) + " HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string answer = down.receive(std::chrono::seconds(10));
    EXPECT_GE(statusOf(answer), 429);
    ExpectProtectiveHeaders(answer, "no instance");
    RawConnection page(nginx_->port());
    page.send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string gone = page.receive(std::chrono::seconds(10));
    EXPECT_EQ(statusOf(gone), 502);
    ExpectProtectiveHeaders(gone, "502");
    const std::string access = nginx_->accessLog();
    EXPECT_NE(access.find("\"GET /app/receive.php HTTP/1.1\" 429"), std::string::npos) << access;
    EXPECT_EQ(access.find(kBuildKey), std::string::npos);
    EXPECT_EQ(nginx_->errorLog().find(kBuildKey), std::string::npos);
}

// nginx holds the slow and the many; zunt-site sees whole requests only.
TEST_F(Proxied, TrickleAndFloodOfConnectionsBlockNoOne) {
    const int port = nginx_->port();
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 200; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port));
        ASSERT_TRUE(slow.back()->ok());
    }
    const std::string request = "GET /app/stats.php HTTP/1.1\r\nHost: x\r\n";
    httplib::Client front("127.0.0.1", port);
    std::chrono::steady_clock::duration worst{};
    for (std::size_t second = 0; second < 3; ++second) {
        for (auto& c : slow) {
            c->send(std::string(1, request[second]));
        }
        const auto t0 = std::chrono::steady_clock::now();
        const auto res = front.Get("/");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        worst = std::max(worst, std::chrono::steady_clock::now() - t0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
    std::cout << "normal GET beside 200 one-byte-a-second clients: worst "
              << std::chrono::duration<double, std::milli>(worst).count() << " ms\n";
    // The figure (bench/site) is a few milliseconds; the bound here leaves room
    // for a machine busy with the rest of the suite, and is still far below the
    // seconds a blocked site would take.
    EXPECT_LT(worst, std::chrono::milliseconds(500));
    slow.clear();

    constexpr int kConnections = 3000;
    std::vector<std::unique_ptr<RawConnection>> many;
    many.reserve(kConnections);
    for (int i = 0; i < kConnections; ++i) {
        many.push_back(std::make_unique<RawConnection>(port));
    }
    for (auto& c : many) {
        ASSERT_TRUE(c->ok());
        c->send("GET /designer.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    }
    int answered = 0;
    for (auto& c : many) {
        answered += statusOf(c->receive(std::chrono::seconds(10))) == 200 ? 1 : 0;
    }
    EXPECT_EQ(answered, kConnections) << nginx_->errorLog().substr(0, 2000);
}

TEST_F(Proxied, KillDuringUploadsLosesNoAcknowledgedScoreOnPostgres) {
    const int port = sites_[0]->port();
    std::atomic<bool> stop{false};
    std::vector<std::set<std::string>> acknowledged(20);
    std::vector<std::jthread> streams;
    for (int s = 0; s < 20; ++s) {
        streams.push_back(RecordingThread([&, s] {
            httplib::Client c("127.0.0.1", port);
            c.set_url_encode(false);
            for (int i = 0; !stop; ++i) {
                const std::string name = "s" + std::to_string(s) + "-" + std::to_string(i);
                const auto res = c.Get(uploadTarget(name, 10, 1).c_str());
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
    sites_[0]->stop(SIGKILL);
    stop = true;
    for (auto& t : streams) {
        t.join();
    }
    const auto dump = runSite({"--dump-scores", "--db", uri_});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    std::set<std::string> stored;
    std::size_t lines = 0;
    std::istringstream in(dump.out);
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
    EXPECT_EQ(stored.size(), lines);
    const auto check = runSite({"--check", "--db", uri_});
    EXPECT_EQ(check.out, "ok\n") << check.err;
    // The other instance goes on answering from the same database.
    httplib::Client other("127.0.0.1", sites_[1]->port());
    const auto page = other.Get("/app/stats.php");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
}

// The set-up for the open internet (TLS, both ports, the upstream of instances)
// is one nginx accepts as it stands, without a warning.
// Every `ssl_protocols` it holds names TLS 1.2 and 1.3 and nothing else: the
// configuration as nginx read it, whatever this machine's OpenSSL would
// refuse of its own accord.
TEST(Deploy, TheInternetFacingConfigurationIsValid) {
    std::string output;
    EXPECT_TRUE(NginxServer::checkDeployConfig(output)) << output;
    EXPECT_NE(output.find("syntax is ok"), std::string::npos) << output;
    EXPECT_EQ(output.find("[warn]"), std::string::npos) << output;
    std::istringstream dump(output);
    int protocolLines = 0;
    for (std::string line; std::getline(dump, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word;
        if (!(words >> word) || word != "ssl_protocols") {
            continue;
        }
        ++protocolLines;
        std::set<std::string> protocols;
        while (words >> word) {
            if (!word.empty() && word.back() == ';') {
                word.pop_back();
            }
            if (!word.empty()) {
                protocols.insert(word);
            }
        }
        EXPECT_EQ(protocols, (std::set<std::string>{"TLSv1.2", "TLSv1.3"})) << line;
    }
    // Without the line nginx would offer TLS 1.0 and 1.1 as well.
    EXPECT_GE(protocolLines, 1) << output;
}

// `openssl s_client` against 127.0.0.1:port with `args`: true when the handshake
// succeeds; `output` gets what it said.
bool Handshake(int port, const std::string& args, std::string& output) {
    const std::string command =
        "/usr/bin/openssl s_client -connect 127.0.0.1:" + std::to_string(port) +
        " -servername zunt.example " + args + " </dev/null 2>&1";
    output.clear();
    FILE* p = popen(command.c_str(), "r");
    char buffer[4096];
    while (p && fgets(buffer, sizeof buffer, p)) {
        output += buffer;
    }
    const int status = p ? pclose(p) : -1;
    return status == 0 && output.find("Cipher is (NONE)") == std::string::npos &&
           output.find("Cipher is ") != std::string::npos;
}

// The probe for TLS 1.0 and 1.1 above can succeed on this machine: the same
// configuration with the old protocols let in is reached by it.
TEST(Deploy, TheOldProtocolsProbeIsAnsweredWhereTheyAreOffered) {
    TempDir dir;
    SiteProcess site({"--quiet", "--behind-proxy", "--db", (dir.path() / "site.sqlite").string()});
    NginxServer weak({site.port()}, true,
                     {{"ssl_protocols", "ssl_protocols TLSv1 TLSv1.1 TLSv1.2 TLSv1.3;"},
                      {"ssl_ciphers", "ssl_ciphers DEFAULT:@SECLEVEL=0;"}});
    for (const char* args :
         {"-tls1 -cipher DEFAULT:@SECLEVEL=0", "-tls1_1 -cipher DEFAULT:@SECLEVEL=0"}) {
        std::string output;
        EXPECT_TRUE(Handshake(weak.port(), args, output)) << args << "\n" << output;
    }
}

// The internet-facing configuration running: TLS 1.3 and TLS 1.2 with
// forward-secret AEAD suites only, no session tickets; over HTTPS every answer
// carries HSTS with subdomains and the other protective headers, the cookies
// are __Host- ones; plain HTTP only sends on to HTTPS. The upload key stays out
// of nginx's logs.
TEST(Deploy, TheInternetFacingSiteSpeaksStrongTlsAndSendsEveryHeader) {
    TempDir dir; // the store, not in the folder the test runs in
    SiteProcess site({"--quiet", "--behind-proxy", "--db", (dir.path() / "site.sqlite").string()});
    NginxServer nginx({site.port()}, true);
    struct Probe {
        const char* args;
        bool accepted;
    };
    const std::vector<Probe> probes = {
        {"-tls1_3", true},
        {"-tls1_2 -cipher ECDHE-RSA-AES128-GCM-SHA256", true},
        {"-tls1_2 -cipher ECDHE-RSA-CHACHA20-POLY1305", true},
        {"-tls1_2 -cipher ECDHE-RSA-AES128-SHA", false},    // CBC
        {"-tls1_2 -cipher ECDHE-RSA-AES256-SHA384", false}, // CBC
        {"-tls1_2 -cipher AES128-GCM-SHA256", false},       // no forward secrecy
        {"-tls1_2 -cipher AES256-SHA", false},
        // Offered by a client that would speak them (security level 0).
        {"-tls1 -cipher DEFAULT:@SECLEVEL=0", false},
        {"-tls1_1 -cipher DEFAULT:@SECLEVEL=0", false},
    };
    for (const auto& p : probes) {
        std::string output;
        EXPECT_EQ(Handshake(nginx.port(), p.args, output), p.accepted) << p.args << "\n" << output;
        if (p.accepted && std::string(p.args).rfind("-tls1_2", 0) == 0) {
            // TLS 1.3 resumes from the server's session cache; TLS 1.2 gets no ticket.
            EXPECT_EQ(output.find("session ticket"), std::string::npos) << p.args << "\n" << output;
        }
    }

    httplib::SSLClient tls("127.0.0.1", nginx.port());
    tls.enable_server_certificate_verification(false);
    tls.set_url_encode(false);
    for (const char* path : {"/", "/app/login.php", "/no-such-page"}) {
        const auto res = tls.Get(path);
        ASSERT_TRUE(res) << path;
        ExpectProtectiveHeaders(AsRaw(res), path, true);
    }
    // nginx's own refusal of a body beyond its cap, over TLS.
    const auto big =
        tls.Post("/book.php", std::string(100000, 'a'), "application/x-www-form-urlencoded");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    ExpectProtectiveHeaders(AsRaw(big), "nginx's 413 over TLS", true);
    const std::string cookie = tls.Get("/app/login.php")->get_header_value("Set-Cookie");
    EXPECT_EQ(cookie.rfind("__Host-zunt_csrf=", 0), 0u) << cookie;
    EXPECT_NE(cookie.find("; Secure"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("; HttpOnly"), std::string::npos) << cookie;
    int limited = 0;
    for (int i = 0; i < 40; ++i) {
        const auto res = tls.Get(uploadTarget("t" + std::to_string(i), 1, 1).c_str());
        ASSERT_TRUE(res);
        if (res->status == 429) {
            ++limited;
            EXPECT_FALSE(res->get_header_value("Retry-After").empty());
            ExpectProtectiveHeaders(AsRaw(res), "nginx's 429 over TLS", true);
        }
    }
    EXPECT_GT(limited, 0);

    // Plain HTTP: the way on to HTTPS and nginx's own errors carry the same
    // headers, all but HSTS.
    struct Plain {
        std::string request;
        int status;
    };
    const std::vector<Plain> plain = {
        {"GET /app/login.php HTTP/1.1\r\nHost: zunt.example\r\n", 301},
        {"GET /.well-known/acme-challenge/none HTTP/1.1\r\nHost: zunt.example\r\n", 404},
        {"GET /\x01 HTTP/1.1\r\nHost: zunt.example\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: zunt.example\r\nX-Long: " + std::string(10000, 'a') + "\r\n",
         400},
    };
    for (const auto& p : plain) {
        RawConnection c(nginx.httpPort());
        c.send(p.request + "Connection: close\r\n\r\n");
        const std::string answer = c.receive(std::chrono::seconds(5));
        const std::string what = "port 80: " + p.request.substr(0, 40);
        EXPECT_EQ(statusOf(answer), p.status) << what;
        ExpectProtectiveHeaders(answer, what);
        if (p.status == 301) {
            EXPECT_EQ(headerOf(answer, "Location"), "https://zunt.example/app/login.php");
        }
    }

    const std::string logs = nginx.accessLog() + nginx.errorLog();
    EXPECT_NE(nginx.accessLog().find("/app/receive.php"), std::string::npos);
    EXPECT_EQ(logs.find(kBuildKey), std::string::npos);
}

} // namespace
