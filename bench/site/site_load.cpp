// SPDX-License-Identifier: MIT
// Load figures of zunt-site, each against a fresh site on 127.0.0.1:
//   keepalive  one client, kept-alive requests for 3 s
//   uploads    50 clients x 200 uploads on SQLite; then 0 lost, 0 doubled
//   postgres   the same across 2 instances on one PostgreSQL database
//   trickle    200 one-byte-a-second clients through nginx, a normal GET beside
//   flood      5,000 connections at once through nginx
//   headers    14 requests of 10^6 header lines each, straight at the site
//   guesses    wrong passwords for one name for 10 s, then the right one
//   kill       kill -9 during 20 upload streams, SQLite and PostgreSQL
//   stats      /app/stats.php with 10^6 stored scores (SQLite and PostgreSQL)
//   register   GET / while 64 clients register from one address (as fast as they
//              are answered, and 2,000 a second in all sent without waiting for
//              the answers), beside GET / alone, turn about, on both stores; the
//              site, the flood and the timing client on cores of their own with
//              ZUNT_BENCH_PINNED; with ZUNT_SITE_REFERENCE that build too
//   lock       GET / and the sign-in page while the store is locked 10 s (the
//              SQLite file's write lock; PostgreSQL's scores table)
//   reference  uploads on both stores, this build beside ZUNT_SITE_REFERENCE (an
//              earlier build of zunt-site), turn about
//   tls        the deploy configuration running: every TLS 1.2 suite and TLS 1.3
//              suite of OpenSSL tried in turn, as testssl does; the accepted ones
//   toplist    /app/stats.php (10^5 scores) beside nginx serving the same bytes
//              as a static file, with wrk: one kept-alive client and 64
//   observatory  the deploy configuration running, scored by the public HTTP
//              Observatory's scanner: node with the package
//              @mdn/mdn-http-observatory in ZUNT_OBSERVATORY
// Usage: bench_site_load [FIGURE...]   (no argument: all of them)
#include "raw_client.h"
#include "servers.h"
#include "site_process.h"

#include <httplib.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sched.h>
#include <set>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zunt::site::testing;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kKey = "7e3c5a9d2f4b6018c0e9d7a3b5f21c64";

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::string uploadTarget(const std::string& name, int points, int words) {
    return "/app/receive.php?key=" + std::string(kKey) + "&user=" + name +
           "&score=" + std::to_string(points) + "&words=" + std::to_string(words);
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}

std::set<std::string> storedNames(const std::string& db, std::size_t& lines) {
    const auto dump = runSite({"--dump-scores", "--db", db});
    std::set<std::string> names;
    lines = 0;
    std::istringstream in(dump.out);
    for (std::string line; std::getline(in, line); ++lines) {
        names.insert(line.substr(line.rfind('\t') + 1));
    }
    return names;
}

std::pair<std::string, std::string> browser(int port);

void keepalive() {
    TempDir dir;
    SiteProcess site({"--quiet", "--db", (dir.path() / "s.sqlite").string()});
    RawConnection c(site.port());
    const std::string request = "GET /designer.php HTTP/1.1\r\nHost: x\r\n\r\n";
    int n = 0;
    const auto t0 = Clock::now();
    while (Clock::now() - t0 < std::chrono::seconds(3)) {
        c.send(request);
        if (statusOf(c.receive(std::chrono::seconds(2))) != 200) {
            std::printf("keepalive: a request failed\n");
            return;
        }
        ++n;
    }
    std::printf("keepalive: one client, %d kept-alive requests in %.0f ms: %.0f req/s\n", n,
                ms(Clock::now() - t0), n / (ms(Clock::now() - t0) / 1000));
}

struct UploadFigure {
    double perSecond = 0;
    double p99 = 0;
};

// 50 clients x 200 uploads over the given ports (taken in turn by the clients).
UploadFigure uploads(const char* label, const std::vector<int>& ports, const std::string& db) {
    constexpr int kClients = 50;
    constexpr int kEach = 200;
    std::vector<std::vector<double>> latencies(kClients);
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    const auto t0 = Clock::now();
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", ports[c % ports.size()]);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_url_encode(false);
            for (int i = 0; i < kEach; ++i) {
                const auto s = Clock::now();
                const auto res = client.Get(
                    uploadTarget("c" + std::to_string(c) + "-" + std::to_string(i), 20, 1).c_str());
                latencies[c].push_back(ms(Clock::now() - s));
                if (!res || res->status != 200) {
                    ++failed;
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    const double total = ms(Clock::now() - t0);
    std::vector<double> all;
    for (const auto& l : latencies) {
        all.insert(all.end(), l.begin(), l.end());
    }
    std::size_t lines = 0;
    const auto names = storedNames(db, lines);
    const long long expected = kClients * kEach;
    std::printf("%s: %d x %d uploads in %.0f ms: %.0f uploads/s, p50 %.2f ms, p99 %.2f ms, max "
                "%.2f ms; failed %d, stored %zu (distinct %zu): lost %lld, doubled %zu\n",
                label, kClients, kEach, total, expected / (total / 1000), percentile(all, 0.5),
                percentile(all, 0.99), percentile(all, 1.0), failed.load(), lines, names.size(),
                expected - static_cast<long long>(names.size()), lines - names.size());
    return {expected / (total / 1000), percentile(all, 0.99)};
}

void uploadsSqlite() {
    TempDir dir;
    const std::string db = (dir.path() / "s.sqlite").string();
    SiteProcess site({"--quiet", "--db", db});
    uploads("uploads (SQLite, 1 instance)", {site.port()}, db);
}

void uploadsPostgres() {
    PostgresServer pg;
    const std::string uri = pg.createDatabase("load");
    SiteProcess a({"--quiet", "--db", uri});
    SiteProcess b({"--quiet", "--db", uri});
    uploads("uploads (PostgreSQL, 2 instances)", {a.port(), b.port()}, uri);
    httplib::Client ca("127.0.0.1", a.port());
    httplib::Client cb("127.0.0.1", b.port());
    const auto pa = ca.Get("/app/stats.php");
    const auto pb = cb.Get("/app/stats.php");
    std::printf("  stats.php from both instances: %s\n",
                pa && pb && pa->body == pb->body ? "the same page" : "DIFFERENT");
}

void trickle() {
    TempDir dir;
    SiteProcess site({"--quiet", "--db", (dir.path() / "s.sqlite").string()});
    NginxServer nginx({site.port()});
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 200; ++i) {
        slow.push_back(std::make_unique<RawConnection>(nginx.port()));
    }
    const std::string request = "GET /app/stats.php HTTP/1.1\r\nHost: x\r\nX-Pad: abc\r\n";
    httplib::Client front("127.0.0.1", nginx.port());
    std::vector<double> times;
    for (std::size_t second = 0; second < 10; ++second) {
        for (auto& c : slow) {
            c->send(std::string(1, request[second]));
        }
        for (int k = 0; k < 10; ++k) {
            const auto t0 = Clock::now();
            const auto res = front.Get("/");
            times.push_back(res && res->status == 200 ? ms(Clock::now() - t0) : 1e9);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    std::printf("trickle: 200 one-byte-a-second clients for 10 s through nginx; normal GET "
                "p50 %.2f ms, max %.2f ms\n",
                percentile(times, 0.5), percentile(times, 1.0));
}

void flood() {
    TempDir dir;
    SiteProcess site({"--quiet", "--db", (dir.path() / "s.sqlite").string()});
    NginxServer nginx({site.port()});
    constexpr int kConnections = 5000;
    std::vector<std::unique_ptr<RawConnection>> many;
    const auto t0 = Clock::now();
    int refused = 0;
    for (int i = 0; i < kConnections; ++i) {
        many.push_back(std::make_unique<RawConnection>(nginx.port()));
        refused += many.back()->ok() ? 0 : 1;
    }
    for (auto& c : many) {
        c->send("GET /app/stats.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    }
    int answered = 0;
    for (auto& c : many) {
        answered += statusOf(c->receive(std::chrono::seconds(10))) == 200 ? 1 : 0;
    }
    std::printf("flood: %d connections at once through nginx: %d answered 200, %d not connected, "
                "%d timed out or failed, all in %.0f ms\n",
                kConnections, answered, refused, kConnections - answered - refused,
                ms(Clock::now() - t0));
}

void headers() {
    TempDir dir;
    SiteProcess site({"--quiet", "--db", (dir.path() / "s.sqlite").string()});
    std::atomic<long long> peak{0};
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done) {
            peak = std::max(peak.load(), residentBytes(site.pid()));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::string lines;
    for (int k = 0; k < 10000; ++k) {
        lines += "X-A: b\r\n";
    }
    std::atomic<long long> sentBytes{0};
    std::atomic<int> answered431{0};
    std::vector<std::thread> floods;
    const auto t0 = Clock::now();
    for (int i = 0; i < 14; ++i) {
        floods.emplace_back([&] {
            RawConnection c(site.port());
            c.send("GET / HTTP/1.1\r\nHost: x\r\n");
            long long sent = 0;
            for (int k = 0; k < 100 && c.send(lines); ++k) {
                sent += static_cast<long long>(lines.size());
            }
            sentBytes += sent;
            answered431 += statusOf(c.receive(std::chrono::seconds(2))) == 431 ? 1 : 0;
        });
    }
    for (auto& t : floods) {
        t.join();
    }
    done = true;
    watcher.join();
    // The site reads no further than its header cap and closes; what a client
    // still manages to send lands in the kernel's socket buffers, not the site.
    std::printf("headers: 14 x 10^6 header lines: %d answers of 431 reached the clients, which "
                "could push %.1f MB (of %.0f MB) before the site closed on them, in %.0f ms; site "
                "RSS peak %.1f MB, after %.1f MB\n",
                answered431.load(), sentBytes / 1e6, 14 * 1e6 * 8 / 1e6, ms(Clock::now() - t0),
                peak / 1e6, residentBytes(site.pid()) / 1e6);
}

void guesses() {
    TempDir dir;
    SiteProcess site({"--quiet", "--db", (dir.path() / "s.sqlite").string()});
    httplib::Client c("127.0.0.1", site.port());
    const auto [cookie, csrf] = browser(site.port());
    const httplib::Headers h = {{"Cookie", cookie}};
    auto post = [&](const std::string& body) {
        return c.Post("/app/login.php", h, body + "&csrf=" + csrf,
                      "application/x-www-form-urlencoded");
    };
    post("action=register&name=Maria&password=secret1");
    // One guesser that never waits, for 10 s: the refusals are held back, so
    // it sends few, and the wrong tries are the free ones and one a wait.
    int tried = 0;
    int throttled = 0;
    const auto t0 = Clock::now();
    while (Clock::now() - t0 < std::chrono::seconds(10)) {
        const auto res = post("action=signin&name=Maria&password=guess" + std::to_string(tried));
        (res && res->status == 429 ? throttled : tried)++;
    }
    const double took = ms(Clock::now() - t0);
    const auto early = post("action=signin&name=Maria&password=secret1");
    const int left = early ? std::atoi(early->get_header_value("Retry-After").c_str()) : 0;
    std::this_thread::sleep_for(std::chrono::seconds(left) + std::chrono::milliseconds(100));
    const auto late = post("action=signin&name=Maria&password=secret1");
    std::printf("guesses: wrong passwords for one name without waiting, for %.0f ms: %d tried, "
                "%d answered 429; the right one during the wait: %d, after it (%d s): %d\n",
                took, tried, throttled, early ? early->status : 0, left, late ? late->status : 0);
}

void killDuring(const char* label, const std::string& db) {
    auto site = std::make_unique<SiteProcess>(std::vector<std::string>{"--quiet", "--db", db});
    std::atomic<bool> stop{false};
    std::vector<std::set<std::string>> acked(20);
    std::vector<std::thread> streams;
    for (int s = 0; s < 20; ++s) {
        streams.emplace_back([&, s] {
            httplib::Client c("127.0.0.1", site->port());
            c.set_url_encode(false);
            for (int i = 0; !stop; ++i) {
                const std::string name = "s" + std::to_string(s) + "-" + std::to_string(i);
                const auto res = c.Get(uploadTarget(name, 10, 1).c_str());
                if (!res) {
                    return;
                }
                if (res->status == 200) {
                    acked[s].insert(name);
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    site->stop(SIGKILL);
    stop = true;
    for (auto& t : streams) {
        t.join();
    }
    std::size_t lines = 0;
    const auto names = storedNames(db, lines);
    std::size_t total = 0;
    std::size_t lost = 0;
    for (const auto& set : acked) {
        for (const auto& n : set) {
            ++total;
            lost += names.count(n) ? 0 : 1;
        }
    }
    const auto check = runSite({"--check", "--db", db});
    std::printf("kill (%s): kill -9 during 20 upload streams: %zu acknowledged, %zu lost, %zu "
                "stored, doubled %zu, check: %s",
                label, total, lost, lines, lines - names.size(), check.out.c_str());
}

void killBoth() {
    TempDir dir;
    killDuring("SQLite", (dir.path() / "s.sqlite").string());
    PostgresServer pg;
    killDuring("PostgreSQL", pg.createDatabase("killed"));
}

// 10^6 scores written straight into the store's tables (as the site made them),
// then stats.php asked 300 times on one kept-alive connection.
void statsAt(const char* label, const std::string& db, int port) {
    RawConnection c(port);
    const std::string request = "GET /app/stats.php HTTP/1.1\r\nHost: x\r\n\r\n";
    std::vector<double> times;
    std::size_t size = 0;
    for (int i = 0; i < 300; ++i) {
        const auto t0 = Clock::now();
        c.send(request);
        const std::string answer = c.receive(std::chrono::seconds(5));
        times.push_back(ms(Clock::now() - t0));
        size = answer.size();
        if (statusOf(answer) != 200) {
            std::printf("stats: a request failed\n");
            return;
        }
    }
    (void)db;
    std::printf(
        "stats (%s, 10^6 scores): %zu-byte page, mean %.2f ms, p50 %.2f ms, p99 %.2f ms\n", label,
        size,
        [&] {
            double sum = 0;
            for (double t : times) {
                sum += t;
            }
            return sum / times.size();
        }(),
        percentile(times, 0.5), percentile(times, 0.99));
}

void stats() {
    {
        TempDir dir;
        const std::string db = (dir.path() / "s.sqlite").string();
        { SiteProcess make({"--quiet", "--db", db}); } // the schema, as the site makes it
        sqlite3* raw = nullptr;
        sqlite3_open(db.c_str(), &raw);
        // Filled without the ranking index, which is then made anew exactly as
        // the store makes it (one sort instead of 10^6 scattered index updates).
        char* error = nullptr;
        if (sqlite3_exec(raw, "PRAGMA cache_size = -200000; BEGIN; DROP INDEX scores_top", nullptr,
                         nullptr, &error) != SQLITE_OK) {
            std::printf("stats: cannot fill the database: %s\n", error);
            return;
        }
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw,
                           "INSERT INTO scores(name, points, words, received, verified)"
                           " VALUES(?,?,?,?,1)",
                           -1, &stmt, nullptr);
        for (long long i = 0; i < 1000000; ++i) {
            const std::string name = "player " + std::to_string(i);
            const long long words = 1 + (i * 7919) % 400;
            sqlite3_bind_blob(stmt, 1, name.data(), static_cast<int>(name.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_int64(stmt, 2, (i * 104729LL) % (20 * words + 1));
            sqlite3_bind_int64(stmt, 3, words);
            sqlite3_bind_int64(stmt, 4, 1766000000 + i);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(
            raw,
            "CREATE INDEX scores_top ON scores(verified, points DESC, words DESC, id); COMMIT;"
            " PRAGMA wal_checkpoint(TRUNCATE)",
            nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        SiteProcess site({"--quiet", "--db", db});
        statsAt("SQLite", db, site.port());
    }
    PostgresServer pg;
    const std::string uri = pg.createDatabase("stats");
    { SiteProcess make({"--quiet", "--db", uri}); }
    PGconn* conn = PQconnectdb(uri.c_str());
    PGresult* fill = PQexec(conn, "INSERT INTO scores(name, points, words, received, verified)"
                                  " SELECT convert_to('player ' || i, 'UTF8'),"
                                  " (i * 104729) % (20 * (1 + (i * 7919) % 400) + 1),"
                                  " 1 + (i * 7919) % 400, 1766000000 + i, 1"
                                  " FROM generate_series(0::bigint, 999999) i");
    if (PQresultStatus(fill) != PGRES_COMMAND_OK) {
        std::printf("stats: cannot fill the database: %s\n", PQerrorMessage(conn));
    }
    PQclear(fill);
    PQclear(PQexec(conn, "ANALYZE scores"));
    PQfinish(conn);
    SiteProcess site({"--quiet", "--db", uri});
    statsAt("PostgreSQL", uri, site.port());
}

// GET / latencies on one kept-alive connection for `seconds`, in ms.
std::vector<double> pageTimes(int port, const std::string& path, int seconds) {
    RawConnection c(port);
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n";
    std::vector<double> times;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        const auto t0 = Clock::now();
        c.send(request);
        const int status = statusOf(c.receive(std::chrono::seconds(20)));
        times.push_back(status == 200 ? ms(Clock::now() - t0) : 1e9);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return times;
}

void printTimes(const char* label, const std::vector<double>& times) {
    const auto failed = std::count(times.begin(), times.end(), 1e9);
    std::printf("  %-44s %6zu requests, p50 %7.2f ms, p99 %7.2f ms, max %8.2f ms, unanswered %ld\n",
                label, times.size(), percentile(times, 0.5), percentile(times, 0.99),
                percentile(times, 1.0), static_cast<long>(failed));
}

// "--development" for a build that knows it (one from before it needs a key
// file without it), else nothing.
std::vector<std::string> developmentFlag(const std::string& program) {
    std::string help;
    if (FILE* out = popen(("'" + program + "' --help 2>&1").c_str(), "r")) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, out)) > 0;) {
            help.append(chunk, n);
        }
        pclose(out);
    }
    return help.find("--development") != std::string::npos
               ? std::vector<std::string>{"--development"}
               : std::vector<std::string>{};
}

// A browser's pre-session cookie and form token from the sign-in page.
std::pair<std::string, std::string> browser(int port) {
    httplib::Client c("127.0.0.1", port);
    const auto page = c.Get("/app/login.php");
    if (!page) {
        return {};
    }
    const std::string set = page->get_header_value("Set-Cookie");
    const std::string field = "name=\"csrf\" value=\"";
    const auto at = page->body.find(field);
    return {set.substr(0, set.find(';')),
            at == std::string::npos ? "" : page->body.substr(at + field.size(), 64)};
}

// The cores this process may use, split three ways so that the site (with its
// database), the flood's clients and the timing client never take turns on one
// core: the site about half, the timing client two of its own (one alone would
// leave it no way round whatever else the machine runs there), the flood the rest.
struct CoreSplit {
    cpu_set_t all;
    cpu_set_t site;
    cpu_set_t timer;
    cpu_set_t flood;
    bool split = false;
    std::string text;
};

CoreSplit splitCores() {
    CoreSplit s;
    CPU_ZERO(&s.all);
    sched_getaffinity(0, sizeof s.all, &s.all);
    std::vector<int> cores;
    for (int i = 0; i < CPU_SETSIZE; ++i) {
        if (CPU_ISSET(i, &s.all)) {
            cores.push_back(i);
        }
    }
    s.site = s.timer = s.flood = s.all;
    // The kernel places the threads unless ZUNT_BENCH_PINNED: on a virtual
    // machine every request between cores held apart wakes another virtual
    // core, which makes even the figure alone a figure of those wake-ups (seen
    // here: p99 2 ms alone pinned against 0.25 ms unpinned); and on a machine
    // that other work shares, threads held to a few cores cannot get out of
    // its way.
    if (!std::getenv("ZUNT_BENCH_PINNED")) {
        s.text = "cores not split (no ZUNT_BENCH_PINNED)";
        return s;
    }
    if (cores.size() < 6) {
        s.text = "cores not split (" + std::to_string(cores.size()) + " only)";
        return s;
    }
    CPU_ZERO(&s.site);
    CPU_ZERO(&s.timer);
    CPU_ZERO(&s.flood);
    const std::size_t siteCores = cores.size() / 2;
    auto range = [&](std::size_t from, std::size_t to) {
        return std::to_string(cores[from]) +
               (to - from > 1 ? "-" + std::to_string(cores[to - 1]) : "");
    };
    for (std::size_t i = 0; i < cores.size(); ++i) {
        CPU_SET(cores[i], i < siteCores ? &s.site : i < siteCores + 2 ? &s.timer : &s.flood);
    }
    s.split = true;
    s.text = "cores: site and database " + range(0, siteCores) + ", timing client " +
             range(siteCores, siteCores + 2) + ", flood clients " +
             range(siteCores + 2, cores.size());
    return s;
}

void pinTo(const cpu_set_t& set) {
    sched_setaffinity(0, sizeof set, &set);
}

// CPU time in ms of a process's threads, summed by thread name.
std::map<std::string, double> threadCpu(pid_t pid) {
    std::map<std::string, double> out;
    const double tick = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream statFile(task.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), {});
        const auto open = stat.find('(');
        const auto close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        const std::string name = stat.substr(open + 1, close - open - 1);
        std::istringstream rest(stat.substr(close + 2));
        std::string field;
        unsigned long long utime = 0;
        unsigned long long stime = 0;
        // After the name: state is field 3, utime 14 and stime 15.
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) {
                utime = std::stoull(field);
            } else if (i == 15) {
                stime = std::stoull(field);
            }
        }
        out[name] += static_cast<double>(utime + stime) * tick;
    }
    return out;
}

// 64 clients register from one address, each request on a connection of its
// own: as fast as they are answered, and 2,000 a second in all, each client
// closing its connection as soon as it has sent (a flood that waits for no
// answer, and so cannot be slowed down by a late one); GET / is timed beside them and
// alone, turn about, 5 s a turn, two rounds, on both stores; with
// ZUNT_SITE_REFERENCE (an earlier build) that one too, in the same rounds. The site and its
// database, the flood's clients and the timing client each have cores of their own. The site's
// threads' CPU by lane is taken during the flood turns.
void registerFlood() {
    // The paced flood: what the earlier build refused a second on PostgreSQL,
    // so that both builds are timed beside the same load as well.
    constexpr int kPacedRate = 2000;
    const CoreSplit cores = splitCores();
    std::printf("register: %s\n", cores.text.c_str());
    const char* earlier = std::getenv("ZUNT_SITE_REFERENCE");
    struct Build {
        const char* label;
        SiteOptions options;
    };
    std::vector<Build> builds = {{"this build", {}}};
    if (earlier && access(earlier, X_OK) == 0) {
        builds.push_back({"earlier build", {{}, earlier}});
    }
    struct Figure {
        std::vector<std::vector<double>> alone;
        std::vector<std::vector<double>> during;
        std::vector<std::vector<double>> paced;
        std::vector<std::vector<double>> elsewhere; // the unanswered flood at another site
        int made = 0;
        int refused = 0;
        int busy = 0;
        double seconds = 0;
        std::map<std::string, double> cpu; // ms, unpaced flood turns only
        int sent = 0;                      // paced flood turns
        double pacedSeconds = 0;
        std::map<std::string, double> pacedCpu;
    };
    auto flooded = [&](const std::string& db, const std::string& otherDb, const Build& build,
                       Figure& figure) {
        pinTo(cores.site);
        auto args = std::vector<std::string>{"--quiet", "--db", db};
        if (!build.options.program.empty()) {
            const auto flag = developmentFlag(build.options.program);
            args.insert(args.end(), flag.begin(), flag.end());
        }
        SiteProcess site(args, {}, build.options);
        pinTo(cores.timer);
        const auto [cookie, token] = browser(site.port());
        std::atomic<int> made{0};
        std::atomic<int> refused{0};
        std::atomic<int> busy{0};
        std::atomic<int> names{0};
        std::atomic<int> sent{0};
        // As fast as the site answers them, or `rate` a second in all sent
        // without waiting for the answers; at `target`, the timed site or another.
        auto beside = [&](int rate, const SiteProcess& target) {
            std::atomic<bool> stop{false};
            std::vector<std::thread> flood;
            for (int t = 0; t < 64; ++t) {
                flood.emplace_back([&, rate] {
                    pinTo(cores.flood);
                    const auto every = std::chrono::microseconds(rate > 0 ? 64000000 / rate : 0);
                    auto next = Clock::now();
                    while (!stop) {
                        if (rate > 0) {
                            std::this_thread::sleep_until(next += every);
                        }
                        const std::string body = "action=register&name=f" +
                                                 std::to_string(++names) +
                                                 "&password=secret1&csrf=" + token;
                        RawConnection c(target.port());
                        c.send("POST /app/login.php HTTP/1.1\r\nHost: x\r\nCookie: " + cookie +
                               "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                               "Content-Length: " +
                               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                               body);
                        if (rate > 0) {
                            ++sent;
                            continue; // closed unanswered
                        }
                        const int status = statusOf(c.receive(std::chrono::seconds(30)));
                        (status == 303 ? made : status == 429 ? refused : busy)++;
                    }
                });
            }
            const auto cpu0 = threadCpu(site.pid());
            const int refused0 = refused;
            const int sent0 = sent;
            const auto t0 = Clock::now();
            auto times = pageTimes(site.port(), "/", 5);
            const double seconds = ms(Clock::now() - t0) / 1000;
            auto& cpu = rate == 0 ? figure.cpu : figure.pacedCpu;
            if (&target != &site) {
                // The flood went elsewhere: nothing of it to count here.
            } else if (rate == 0) {
                for (const auto& [name, spent] : threadCpu(site.pid())) {
                    cpu[name] += spent - (cpu0.count(name) ? cpu0.at(name) : 0);
                }
                figure.seconds += seconds;
                figure.refused += refused - refused0;
            } else {
                for (const auto& [name, spent] : threadCpu(site.pid())) {
                    cpu[name] += spent - (cpu0.count(name) ? cpu0.at(name) : 0);
                }
                figure.pacedSeconds += seconds;
                figure.sent += sent - sent0;
            }
            stop = true;
            for (auto& t : flood) {
                t.join();
            }
            return times;
        };
        figure.alone.push_back(pageTimes(site.port(), "/", 5));
        figure.during.push_back(beside(0, site));
        figure.alone.push_back(pageTimes(site.port(), "/", 5));
        figure.paced.push_back(beside(kPacedRate, site));
        {
            // What the machine alone makes of that flood: the same sent to
            // another site on it, a different process, while this one is timed.
            pinTo(cores.site);
            auto otherArgs = args;
            otherArgs[2] = otherDb;
            SiteProcess other(otherArgs, {}, build.options);
            pinTo(cores.timer);
            figure.alone.push_back(pageTimes(site.port(), "/", 5));
            figure.elsewhere.push_back(beside(kPacedRate, other));
        }
        figure.made += made;
        figure.busy += busy;
        pinTo(cores.all);
    };
    auto report = [](const char* store, const Build& build, const Figure& f) {
        std::printf("register (%s, %s): GET / on one kept-alive connection, 5 s a turn, turn "
                    "about\n",
                    store, build.label);
        double bestAlone = 1e9;
        double bestDuring = 1e9;
        double bestPaced = 1e9;
        double bestElsewhere = 1e9;
        for (std::size_t turn = 0; turn < f.during.size(); ++turn) {
            printTimes("alone", f.alone[3 * turn]);
            printTimes("beside 64 clients registering from one address", f.during[turn]);
            printTimes("alone", f.alone[3 * turn + 1]);
            printTimes("beside the same, 2,000 a second unanswered", f.paced[turn]);
            printTimes("alone", f.alone[3 * turn + 2]);
            printTimes("beside that flood sent to another site", f.elsewhere[turn]);
            for (int i = 0; i < 3; ++i) {
                bestAlone = std::min(bestAlone, percentile(f.alone[3 * turn + i], 0.99));
            }
            bestDuring = std::min(bestDuring, percentile(f.during[turn], 0.99));
            bestPaced = std::min(bestPaced, percentile(f.paced[turn], 0.99));
            bestElsewhere = std::min(bestElsewhere, percentile(f.elsewhere[turn], 0.99));
        }
        std::printf("  best p99 %.2f ms beside the flood against %.2f ms alone: %.2fx; the flood: "
                    "%d accounts made, %d answered 429 unpaced (%.0f/s), %d others (503 while "
                    "the hashing lane was full)\n",
                    bestDuring, bestAlone, bestDuring / bestAlone, f.made, f.refused,
                    f.refused / std::max(1.0, f.seconds), f.busy);
        std::printf("  best p99 %.2f ms beside 2,000 a second sent without waiting for the "
                    "answers (%.0f/s sent): %.2fx\n",
                    bestPaced, f.sent / std::max(1.0, f.pacedSeconds), bestPaced / bestAlone);
        std::printf("  best p99 %.2f ms beside that flood sent to another site on the machine: "
                    "%.2fx\n",
                    bestElsewhere, bestElsewhere / bestAlone);
        auto cpu = [](const char* what, const std::map<std::string, double>& spentBy,
                      double seconds) {
            std::printf("  the site's CPU %s, in cores:", what);
            for (const auto& [name, spent] : spentBy) {
                std::printf(" %s %.2f", name.c_str(), spent / 1000 / std::max(1e-3, seconds));
            }
            std::printf("\n");
        };
        cpu("during the flood", f.cpu, f.seconds);
        cpu("during the unanswered flood", f.pacedCpu, f.pacedSeconds);
    };
    std::vector<std::pair<std::string, Figure>> sqlite(builds.size());
    std::vector<std::pair<std::string, Figure>> postgres(builds.size());
    pinTo(cores.site);
    PostgresServer pg;
    pinTo(cores.all);
    int databases = 0;
    // Turn about between the builds as well, so that a change in the machine's
    // load falls on both.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t b = 0; b < builds.size(); ++b) {
            TempDir dir;
            flooded((dir.path() / "s.sqlite").string(), (dir.path() / "o.sqlite").string(),
                    builds[b], sqlite[b].second);
            ++databases;
            flooded(pg.createDatabase("register" + std::to_string(databases)),
                    pg.createDatabase("elsewhere" + std::to_string(databases)), builds[b],
                    postgres[b].second);
        }
    }
    for (std::size_t b = 0; b < builds.size(); ++b) {
        report("SQLite", builds[b], sqlite[b].second);
    }
    for (std::size_t b = 0; b < builds.size(); ++b) {
        report("PostgreSQL", builds[b], postgres[b].second);
    }
}

// The scores table locked (ACCESS EXCLUSIVE) by another client for 10 s: GET /
// and the sign-in page on one instance, and what uploads get meanwhile.
void tableLock() {
    // `lock` holds the store's lock and gives back what lets it go.
    auto run = [](const char* store, const std::string& db,
                  const std::function<std::function<void()>()>& lock) {
        SiteProcess site({"--quiet", "--db", db});
        std::atomic<bool> stop{false};
        std::vector<int> uploadStatuses;
        std::vector<double> index;
        std::vector<double> login;
        const auto release = lock();
        const auto t0 = Clock::now();
        std::thread uploader([&] {
            httplib::Client c("127.0.0.1", site.port());
            c.set_url_encode(false);
            for (int i = 0; !stop; ++i) {
                const auto res = c.Get(uploadTarget("locked" + std::to_string(i), 5, 1).c_str());
                uploadStatuses.push_back(res ? res->status : 0);
            }
        });
        std::thread loginReader([&] { login = pageTimes(site.port(), "/app/login.php", 10); });
        index = pageTimes(site.port(), "/", 10);
        loginReader.join();
        stop = true;
        uploader.join();
        release();
        std::printf("lock (%s): held for %.1f s (default timeouts: statement 3 s, lock 2 s)\n",
                    store, ms(Clock::now() - t0) / 1000);
        printTimes("GET / during the lock", index);
        printTimes("GET /app/login.php during the lock", login);
        std::printf(
            "  uploads meanwhile: %zu answered, %ld with 503 + Retry-After, %ld with 200\n",
            uploadStatuses.size(),
            static_cast<long>(std::count(uploadStatuses.begin(), uploadStatuses.end(), 503)),
            static_cast<long>(std::count(uploadStatuses.begin(), uploadStatuses.end(), 200)));
    };
    {
        TempDir dir;
        const std::string db = (dir.path() / "s.sqlite").string();
        run("SQLite, the file's write lock", db, [&db]() -> std::function<void()> {
            sqlite3* holder = nullptr;
            sqlite3_open(db.c_str(), &holder);
            sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
            return [holder] {
                sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
                sqlite3_close(holder);
            };
        });
    }
    PostgresServer pg;
    const std::string uri = pg.createDatabase("locked");
    run("PostgreSQL, LOCK TABLE scores IN ACCESS EXCLUSIVE MODE", uri,
        [&uri]() -> std::function<void()> {
            auto holder = std::make_shared<PostgresSession>(uri);
            holder->execute("BEGIN; LOCK TABLE scores IN ACCESS EXCLUSIVE MODE");
            return [holder] { holder->execute("COMMIT"); };
        });
}

// Uploads on both stores, this build and an earlier one, turn about.
void reference() {
    const char* earlier = std::getenv("ZUNT_SITE_REFERENCE");
    if (!earlier || access(earlier, X_OK) != 0) {
        std::printf("reference: set ZUNT_SITE_REFERENCE to an earlier build of zunt-site\n");
        return;
    }
    struct Build {
        const char* label;
        std::vector<std::string> args;
        SiteOptions options;
    };
    auto earlierArgs = developmentFlag(earlier);
    earlierArgs.push_back("--quiet");
    const std::vector<Build> builds = {{"this build", {"--quiet"}, {}},
                                       {"earlier build", earlierArgs, {{}, earlier}}};
    std::map<std::string, std::vector<UploadFigure>> figures;
    PostgresServer pg;
    int databases = 0;
    // A turn takes half a second: five of them each, so that the best of them
    // is not a turn the machine happened to be busy in.
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        for (const auto& b : builds) {
            TempDir dir;
            const std::string db = (dir.path() / "s.sqlite").string();
            auto args = b.args;
            args.insert(args.end(), {"--db", db});
            {
                SiteProcess site(args, {}, b.options);
                const std::string label = std::string("  SQLite, ") + b.label;
                figures[label].push_back(uploads(label.c_str(), {site.port()}, db));
            }
            const std::string uri = pg.createDatabase("ref" + std::to_string(++databases));
            auto pgArgs = b.args;
            pgArgs.insert(pgArgs.end(), {"--db", uri});
            SiteProcess one(pgArgs, {}, b.options);
            SiteProcess two(pgArgs, {}, b.options);
            const std::string label = std::string("  PostgreSQL x2, ") + b.label;
            figures[label].push_back(uploads(label.c_str(), {one.port(), two.port()}, uri));
        }
    }
    std::printf("reference: best of %d turns each\n", kRounds);
    for (const char* store : {"  SQLite, ", "  PostgreSQL x2, "}) {
        auto best = [&](const char* build) {
            UploadFigure out{0, 1e9};
            for (const auto& f : figures[std::string(store) + build]) {
                out.perSecond = std::max(out.perSecond, f.perSecond);
                out.p99 = std::min(out.p99, f.p99);
            }
            return out;
        };
        const auto now = best("this build");
        const auto before = best("earlier build");
        std::string shown(store);
        shown.resize(shown.size() - 2); // without the ", "
        std::printf("%s: %.0f uploads/s (p99 %.2f ms) against %.0f (p99 %.2f ms): %.2fx\n",
                    shown.c_str(), now.perSecond, now.p99, before.perSecond, before.p99,
                    now.perSecond / before.perSecond);
    }
}

// nginx serving one file from `root` on a port of its own.
class StaticNginx {
public:
    explicit StaticNginx(const std::filesystem::path& root) : port_(freePort()) {
        const auto conf = dir_.path() / "nginx.conf";
        chmod(dir_.path().c_str(), 0755);
        std::ofstream(conf) << "daemon off;\nworker_processes auto;\npid "
                            << (dir_.path() / "pid").string() << ";\nerror_log "
                            << (dir_.path() / "error.log").string()
                            << ";\nevents { worker_connections 4096; }\nhttp {\n"
                               "    access_log off;\n    sendfile on;\n    tcp_nopush on;\n"
                               "    keepalive_requests 10000000;\n    keepalive_timeout 60s;\n"
                               "    open_file_cache max=16;\n"
                               "    client_body_temp_path "
                            << (dir_.path() / "b").string() << ";\n    proxy_temp_path "
                            << (dir_.path() / "p").string() << ";\n    fastcgi_temp_path "
                            << (dir_.path() / "f").string() << ";\n    uwsgi_temp_path "
                            << (dir_.path() / "u").string() << ";\n    scgi_temp_path "
                            << (dir_.path() / "s").string()
                            << ";\n    server {\n        listen 127.0.0.1:" << port_
                            << " backlog=4096;\n        root " << root.string()
                            << ";\n        default_type \"text/html; charset=windows-1251\";\n"
                               "    }\n}\n";
        pid_ = fork();
        if (pid_ == 0) {
            execl("/usr/sbin/nginx", "nginx", "-p", dir_.path().c_str(), "-c", conf.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200; ++i) {
            RawConnection probe(port_);
            if (probe.ok()) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~StaticNginx() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    int port() const { return port_; }

private:
    TempDir dir_;
    int port_;
    pid_t pid_ = -1;
};

// wrk's requests per second against a URL; a negative figure when wrk is missing.
double wrkRate(const std::string& url, int threads, int connections) {
    const std::string command = "wrk -t" + std::to_string(threads) + " -c" +
                                std::to_string(connections) + " -d5s " + url + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    while (p && fgets(buffer, sizeof buffer, p)) {
        out += buffer;
    }
    if (p) {
        pclose(p);
    }
    const auto at = out.find("Requests/sec:");
    return at == std::string::npos ? -1 : std::atof(out.c_str() + at + 13);
}

// The top list of 10^5 verified scores from the kept page, beside nginx serving
// the same bytes from a file, turn about: one kept-alive client, and 64.
void topListRate() {
    if (std::system("command -v wrk >/dev/null 2>&1") != 0) {
        std::printf("toplist: wrk is missing (apt-get install wrk; scripts/deps installs it)\n");
        return;
    }
    TempDir dir;
    const std::string db = (dir.path() / "s.sqlite").string();
    { SiteProcess make({"--quiet", "--db", db}); }
    sqlite3* raw = nullptr;
    sqlite3_open(db.c_str(), &raw);
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw,
                       "INSERT INTO scores(name, points, words, received, verified) "
                       "VALUES(?, ?, ?, ?, 1)",
                       -1, &stmt, nullptr);
    for (long long i = 0; i < 100000; ++i) {
        const std::string name = "player " + std::to_string(i);
        const long long words = 1 + (i * 7919) % 400;
        sqlite3_bind_blob(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 2, (i * 104729LL) % (20 * words + 1));
        sqlite3_bind_int64(stmt, 3, words);
        sqlite3_bind_int64(stmt, 4, 1766000000 + i);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    SiteProcess site({"--quiet", "--db", db});
    httplib::Client c("127.0.0.1", site.port());
    const auto page = c.Get("/app/stats.php");
    if (!page || page->status != 200) {
        std::printf("toplist: the page did not come\n");
        return;
    }
    TempDir root;
    chmod(root.path().c_str(), 0755);
    std::filesystem::create_directories(root.path() / "app");
    chmod((root.path() / "app").c_str(), 0755);
    std::ofstream(root.path() / "app" / "stats.php", std::ios::binary) << page->body;
    chmod((root.path() / "app" / "stats.php").c_str(), 0644);
    StaticNginx nginx(root.path());
    const std::string path = "/app/stats.php";
    std::printf("toplist: %zu-byte page of 10^5 scores, wrk 5 s a turn, best of two turns\n",
                page->body.size());
    for (const auto& [threads, connections] : {std::pair{1, 1}, std::pair{8, 64}}) {
        double kept = 0;
        double file = 0;
        for (int round = 0; round < 2; ++round) {
            kept = std::max(kept, wrkRate("http://127.0.0.1:" + std::to_string(site.port()) + path,
                                          threads, connections));
            file = std::max(file, wrkRate("http://127.0.0.1:" + std::to_string(nginx.port()) + path,
                                          threads, connections));
        }
        std::printf("  %2d connection(s): stats.php %.0f req/s, nginx static %.0f req/s: %.2fx\n",
                    connections, kept, file, kept / file);
    }
}

// The lines a command printed.
std::vector<std::string> linesOf(const std::string& command) {
    std::vector<std::string> out;
    FILE* p = popen(command.c_str(), "r");
    char buffer[4096];
    while (p && fgets(buffer, sizeof buffer, p)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        out.push_back(line);
    }
    if (p) {
        pclose(p);
    }
    return out;
}

// Every suite OpenSSL knows, offered alone to the deploy configuration.
void tlsSuites() {
    SiteProcess site({"--quiet", "--behind-proxy"});
    NginxServer nginx({site.port()}, true);
    const std::string connect =
        "/usr/bin/openssl s_client -connect 127.0.0.1:" + std::to_string(nginx.port()) +
        " -servername zunt.example ";
    auto accepted = [&](const std::string& args) {
        for (const auto& line : linesOf(connect + args + " </dev/null 2>&1")) {
            if (line.find("Cipher is ") != std::string::npos) {
                return line.find("(NONE)") == std::string::npos;
            }
        }
        return false;
    };
    std::printf("tls: the deploy configuration, each suite offered alone\n");
    for (const char* protocol : {"-tls1", "-tls1_1"}) {
        std::printf("  %s: %s\n", protocol,
                    accepted(std::string(protocol) + " -cipher ALL:@SECLEVEL=0") ? "ACCEPTED"
                                                                                 : "refused");
    }
    int offered = 0;
    std::string taken;
    for (const auto& line : linesOf("/usr/bin/openssl ciphers -tls1_2 'ALL:COMPLEMENTOFALL'")) {
        std::istringstream names(line);
        for (std::string name; std::getline(names, name, ':');) {
            ++offered;
            if (accepted("-tls1_2 -cipher " + name)) {
                taken += "    " + name + "\n";
            }
        }
    }
    std::printf("  TLS 1.2: %d suites offered, accepted:\n%s", offered, taken.c_str());
    taken.clear();
    for (const char* suite :
         {"TLS_AES_128_GCM_SHA256", "TLS_AES_256_GCM_SHA384", "TLS_CHACHA20_POLY1305_SHA256",
          "TLS_AES_128_CCM_SHA256", "TLS_AES_128_CCM_8_SHA256"}) {
        if (accepted(std::string("-tls1_3 -ciphersuites ") + suite)) {
            taken += std::string("    ") + suite + "\n";
        }
    }
    std::printf("  TLS 1.3 accepted:\n%s", taken.c_str());
    bool ticket = false;
    for (const auto& line : linesOf(connect + "-tls1_2 </dev/null 2>&1")) {
        ticket = ticket || line.find("session ticket") != std::string::npos;
    }
    std::printf("  TLS 1.2 session ticket sent: %s\n", ticket ? "yes" : "no");
}

// The deploy configuration on the real ports, scanned as the public HTTP
// Observatory scans a site (its own scanner and grader, run by node).
void observatory() {
    const char* package = std::getenv("ZUNT_OBSERVATORY");
    if (!package || access((std::string(package) + "/src/scanner/index.js").c_str(), R_OK) != 0) {
        std::printf("observatory: set ZUNT_OBSERVATORY to the folder of the npm package "
                    "@mdn/mdn-http-observatory (npm install --ignore-scripts)\n");
        return;
    }
    SiteProcess site({"--quiet", "--behind-proxy"});
    NginxServer nginx({site.port()}, true);
    const std::string command = "NODE_EXTRA_CA_CERTS=" + nginx.caFile() + " node " +
                                std::string(ZUNT_SOURCE_DIR) + "/bench/site/observatory.mjs " +
                                package + " zunt.example " + std::to_string(nginx.port()) + " " +
                                std::to_string(nginx.httpPort()) + " 2>&1";
    std::printf("observatory: https://zunt.example/ through the deploy nginx\n");
    for (const auto& line : linesOf(command)) {
        std::printf("  %s\n", line.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::pair<std::string, void (*)()>> figures = {
        {"keepalive", keepalive},    {"uploads", uploadsSqlite}, {"postgres", uploadsPostgres},
        {"trickle", trickle},        {"flood", flood},           {"headers", headers},
        {"guesses", guesses},        {"kill", killBoth},         {"stats", stats},
        {"register", registerFlood}, {"lock", tableLock},        {"reference", reference},
        {"toplist", topListRate},    {"tls", tlsSuites},         {"observatory", observatory},
    };
    std::set<std::string> wanted(argv + 1, argv + argc);
    for (const auto& [name, run] : figures) {
        if (wanted.empty() || wanted.count(name)) {
            try {
                run();
            } catch (const std::exception& e) {
                std::printf("%s: %s\n", name.c_str(), e.what());
            }
            std::fflush(stdout);
        }
    }
    return 0;
}
