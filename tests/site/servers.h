// SPDX-License-Identifier: MIT
#pragma once
// Real servers for the site's tests: a PostgreSQL 15 cluster made with initdb in
// a temporary folder, and nginx in a temporary prefix, both on loopback ports of
// their own. Run as root, both run as the unprivileged user "nobody". A server
// program that is not installed fails the test with a clear message.
#include "site_process.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

struct pg_conn; // libpq's connection

namespace zunt::site::testing {

// A TCP port on 127.0.0.1 that nothing listens on right now.
int freePort();

class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // A new, empty database on this server; its connection URI.
    std::string createDatabase(const std::string& name);
    int port() const { return port_; }
    // Runs one statement as the administrator on database `name`; throws on failure.
    void execute(const std::string& name, const std::string& sql);
    // Every process of the server stopped (SIGSTOP) and let go on (SIGCONT):
    // a database that hangs without a word.
    void pause();
    void resume();
    // A fast shutdown and a new start on the same port and data; clients'
    // connections are gone.
    void restart();

private:
    void launch();
    TempDir dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// One connection of a client of its own, for a test that holds a lock or a
// transaction open while the site works.
class PostgresSession {
public:
    explicit PostgresSession(const std::string& uri);
    ~PostgresSession();
    PostgresSession(const PostgresSession&) = delete;
    PostgresSession& operator=(const PostgresSession&) = delete;
    // Runs statements; throws std::runtime_error on failure.
    void execute(const std::string& sql);

private:
    ::pg_conn* conn_ = nullptr;
};

class NginxServer {
public:
    // Listens on 127.0.0.1:port() and forwards to the given zunt-site ports with
    // the site's own proxy settings (site/deploy/nginx/zunt-proxy.conf and
    // zunt-locations.conf). With `deploy`, it runs the internet-facing
    // zunt-site.conf itself instead: TLS on port() with a certificate of a
    // test authority made for it (caFile()), plain HTTP on httpPort().
    // `lines` changes the deployed configuration: each line whose first word
    // is a key is replaced by its text (a test's own weaker server).
    explicit NginxServer(const std::vector<int>& upstreamPorts, bool deploy = false,
                         const std::map<std::string, std::string>& lines = {});
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    int port() const { return port_; }
    int httpPort() const { return httpPort_; }
    std::string caFile() const;
    // What nginx logged: its error log (from level info up), and the site's
    // access log.
    std::string errorLog() const;
    std::string accessLog() const;

    // Runs `nginx -T` on the internet-facing site/deploy/nginx/zunt-site.conf,
    // its paths pointed at this source tree and at a fresh certificate of a
    // test authority. True when nginx accepts it; `output` gets what nginx said
    // and the whole configuration as nginx read it, every included file too.
    static bool checkDeployConfig(std::string& output);

private:
    TempDir dir_;
    int port_ = 0;
    int httpPort_ = 0;
    pid_t pid_ = -1;
};

} // namespace zunt::site::testing
