// The site as it runs on the internet: two zunt-site instances on one real
// PostgreSQL 15 database, behind a real nginx with the site's proxy settings.
#include "raw_client.h"
#include "servers.h"
#include "site_process.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

using namespace zunt::site::testing;

namespace {

constexpr const char* kBuildKey = "7e3c5a9d2f4b6018c0e9d7a3b5f21c64";

PostgresServer* postgres = nullptr;

class PostgresEnvironment : public ::testing::Environment {
public:
    void SetUp() override { postgres = new PostgresServer(); }
    void TearDown() override {
        delete postgres;
        postgres = nullptr;
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PostgresEnvironment);

std::string uploadTarget(const std::string& name, int points, int words) {
    return "/app/receive.php?key=" + std::string(kBuildKey) + "&user=" + name +
           "&score=" + std::to_string(points) + "&words=" + std::to_string(words);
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
    for (int i = 0; i < 12; ++i) {
        const auto res = front.Get(uploadTarget("n" + std::to_string(i), 10 + i, 2).c_str());
        ASSERT_TRUE(res) << i;
        ASSERT_EQ(res->status, 200) << i << "\n" << nginx_->errorLog();
    }
    for (const auto& site : sites_) {
        httplib::Client direct("127.0.0.1", site->port());
        const auto page = direct.Get("/app/stats.php");
        ASSERT_TRUE(page);
        EXPECT_EQ(rowsOf(page->body), 12u);
        EXPECT_NE(page->body.find("<td class=\"num\">1.</td><td class=\"name\">n11</td>"),
                  std::string::npos);
    }
    // One address that uploads far faster than any player gets 429 from nginx.
    int limited = 0;
    for (int i = 0; i < 40; ++i) {
        const auto res = front.Get(uploadTarget("burst", 1, 1).c_str());
        ASSERT_TRUE(res);
        limited += res->status == 429 ? 1 : 0;
    }
    EXPECT_GT(limited, 0);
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
    httplib::Client front("127.0.0.1", nginx_->port());
    const auto page = front.Get("/app/login.php");
    ASSERT_TRUE(page);
    const std::string cookie = page->get_header_value("Set-Cookie");
    const std::string csrf = cookie.substr(std::string("zunt_csrf=").size(), 32);
    const httplib::Headers headers = {{"Cookie", "zunt_csrf=" + csrf}};
    auto post = [&](const std::string& body) {
        return front.Post("/app/login.php", headers, body + "&csrf=" + csrf,
                          "application/x-www-form-urlencoded");
    };
    ASSERT_EQ(post("action=register&name=Maria&password=secret1")->status, 303);
    std::vector<int> statuses;
    for (int i = 0; i < 8; ++i) {
        statuses.push_back(
            post("action=signin&name=Maria&password=wrong" + std::to_string(i))->status);
    }
    // Five free failures, the sixth starts the wait: the last two are turned away.
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 200, 200, 200, 429, 429}));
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
    std::vector<std::thread> streams;
    for (int s = 0; s < 20; ++s) {
        streams.emplace_back([&, s] {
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
        });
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
// is one nginx accepts as it stands.
TEST(Deploy, TheInternetFacingConfigurationIsValid) {
    std::string output;
    EXPECT_TRUE(NginxServer::checkDeployConfig(output)) << output;
    EXPECT_NE(output.find("syntax is ok"), std::string::npos) << output;
}

} // namespace
