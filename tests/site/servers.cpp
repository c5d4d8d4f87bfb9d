// SPDX-License-Identifier: MIT
#include "servers.h"

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <netinet/in.h>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zunt::site::testing {
namespace {

// Runs real PostgreSQL and nginx processes for the tests, each in its server object's own
// directory and on loopback ports found at run time. Both server classes go the same way: check
// that the program is installed, hand the directory to the unprivileged user, write what the
// server needs, start() it, then poll until it answers or has exited. In both, pid_ is the shared
// state: negative means no running process, which drives the retry loops and tells the destructors
// whether there is anything to stop. Failures are thrown with the server's log in the message.
constexpr const char* kPostgresBin = "/usr/lib/postgresql/15/bin";
constexpr const char* kNginx = "/usr/sbin/nginx";

struct Account {
    uid_t uid;
    gid_t gid;
};

// Root runs the servers as "nobody"; anyone else runs them as themselves.
std::optional<Account> unprivileged() {
    if (geteuid() != 0) {
        return std::nullopt;
    }
    const passwd* pw = getpwnam("nobody");
    // The lookup throws when "nobody" is missing rather than falling back to root, as which
    // PostgreSQL refuses to run.
    if (!pw) {
        throw std::runtime_error(
            "running as root, but there is no user 'nobody' to run servers as");
    }
    return Account{pw->pw_uid, pw->pw_gid};
}

// Changes the owner of the directory alone, not of its contents, so it is called while the
// directory is still empty; what the servers create there later is theirs anyway. Does nothing
// when not run as root.
void handOver(const std::filesystem::path& dir) {
    if (const auto who = unprivileged()) {
        if (chown(dir.c_str(), who->uid, who->gid) != 0) {
            throw std::runtime_error("cannot hand " + dir.string() + " to 'nobody'");
        }
    }
}

// Starts `argv` with stdout and stderr appended to `log`, as the unprivileged
// user when run as root.
pid_t start(const std::vector<std::string>& argv, const std::filesystem::path& log) {
    // Looked up before the fork so that a failure throws in the test process; thrown in the child,
    // it would unwind a second copy of the test.
    const auto who = unprivileged();
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // Opened in append mode because several programs in turn write to the same log, as the
        // openssl steps do, and the later ones must not wipe the earlier output.
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
            close(fd);
        }
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        if (who) {
            // The order matters: once setuid() has given up root, the process may no longer change
            // its groups.
            if (setgroups(0, nullptr) != 0 || setgid(who->gid) != 0 || setuid(who->uid) != 0) {
                // _exit() leaves out the exit handlers and buffered output the child inherited
                // from the test process. The codes 126 and 127 reach the caller through waitFor().
                _exit(126);
            }
        }
        std::vector<char*> args;
        for (const auto& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        // execv() finds the end of the arguments by this null pointer. It returns only on failure,
        // so the line after it runs only then.
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// A file that is missing or cannot be read gives an empty string, so error messages can include a
// log that was never written.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Blocks until the process ends and reaps it. Death by a signal is reported as a shell does:
// SIGKILL, number 9, gives 137, so it never looks like success.
int waitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A true result has also reaped the child, after which its pid may be reused. Callers therefore
// set pid_ to -1 at once and neither signal nor wait for it again.
bool exited(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// Checked up front because a missing program would otherwise show only as exit code 127 from the
// child.
void requireProgram(const std::string& path, const char* package) {
    if (access(path.c_str(), X_OK) != 0) {
        throw std::runtime_error(path + " is not installed; scripts/deps installs it (" + package +
                                 ")");
    }
}

std::string adminUri(int port) {
    return "postgresql://zunt@127.0.0.1:" + std::to_string(port) + "/postgres";
}

} // namespace

// Binding to port 0 lets the kernel choose, and getsockname() reads the choice back. The socket is
// closed before returning, so the port is not reserved: another process can take it first, which
// is why the constructors try up to five times.
int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t length = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
        throw std::runtime_error("no free port");
    }
    close(fd);
    return ntohs(addr.sin_port);
}

PostgresServer::PostgresServer() {
    const std::string bin = kPostgresBin;
    requireProgram(bin + "/initdb", "postgresql-15");
    requireProgram(bin + "/postgres", "postgresql-15");
    handOver(dir_.path());
    const auto data = dir_.path() / "data";
    const auto log = dir_.path() / "server.log";
    // Trust authentication is what lets the connection URIs here do without a password, and "zunt"
    // is the superuser they name. Skipping the sync saves time on data that need not survive a
    // crash.
    const pid_t init = start({bin + "/initdb", "-D", data.string(), "-U", "zunt", "--auth=trust",
                              "-E", "UTF8", "--no-sync", "--no-instructions"},
                             log);
    if (waitFor(init) != 0) {
        throw std::runtime_error("initdb failed:\n" + readFile(log));
    }
    for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
        port_ = freePort();
        launch(); // a failure most likely means the port was taken meanwhile: try another
    }
    if (pid_ < 0) {
        throw std::runtime_error("PostgreSQL did not start:\n" +
                                 readFile(dir_.path() / "server.log"));
    }
}

// Ends in one of three ways: the server accepts connections and pid_ is set; it exited by itself
// and pid_ is -1, so the caller may try again; or it was still not ready after 20 seconds, is
// killed and an exception is thrown. The port and data directory must be set beforehand.
void PostgresServer::launch() {
    const std::string bin = kPostgresBin;
    const auto log = dir_.path() / "server.log";
    // The Unix socket goes into the server's own directory through -k, since the default place may
    // not be writable for this user.
    pid_ = start({bin + "/postgres", "-D", (dir_.path() / "data").string(), "-p",
                  std::to_string(port_), "-k", dir_.path().string(), "-c",
                  "listen_addresses=127.0.0.1", "-c", "max_connections=300", "-c",
                  "shared_buffers=128MB"},
                 log);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // PQping() reports OK only once the server accepts connections; while it is still starting up,
    // the answer differs and the loop goes on.
    while (PQping(adminUri(port_).c_str()) != PQPING_OK) {
        if (exited(pid_)) {
            pid_ = -1;
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitFor(pid_);
            pid_ = -1;
            throw std::runtime_error("PostgreSQL did not start:\n" + readFile(log));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

namespace {

// A signal to a process and to all its children (PostgreSQL's children each
// lead a session of their own, so a process group would not reach them).
void signalTree(pid_t parent, int signal) {
    // The parent comes first: once stopped, it can fork no new children that the scan of /proc
    // below might miss.
    kill(parent, signal);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // A process may end during the scan. Its stat file then yields an empty line, no ')' is
        // found, and the entry is skipped.
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...: the name may hold blanks, so read after its ')'.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        // From "812 (postgres) S 800 ..." this reads the state "S" and the parent 800.
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent) {
            kill(std::stoi(name), signal);
        }
    }
}

} // namespace

// Stopped processes keep their sockets open, so clients see a server that has gone silent, not one
// that closed the connection.
void PostgresServer::pause() {
    signalTree(pid_, SIGSTOP);
}

void PostgresServer::resume() {
    signalTree(pid_, SIGCONT);
}

// Keeps the port and the data directory, so URIs handed out earlier stay valid. Expects a server
// that is not paused, since a stopped process would not act on the SIGINT and waitFor() would
// block.
void PostgresServer::restart() {
    kill(pid_, SIGINT);
    waitFor(pid_);
    pid_ = -1;
    // Up to 50 tries with 100 ms between them, about 5 seconds of pauses, for a server that exits
    // early. One that hangs instead makes launch() throw.
    for (int attempt = 0; attempt < 50 && pid_ < 0; ++attempt) {
        launch(); // the old server's socket may linger a moment
        if (pid_ < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (pid_ < 0) {
        throw std::runtime_error("PostgreSQL did not start again:\n" +
                                 readFile(dir_.path() / "server.log"));
    }
}

void PostgresServer::execute(const std::string& name, const std::string& sql) {
    // The temporary session lasts for this statement only, so each call opens and closes its own
    // connection.
    PostgresSession("postgresql://zunt@127.0.0.1:" + std::to_string(port_) + "/" + name)
        .execute(sql);
}

PostgresSession::PostgresSession(const std::string& uri) : conn_(PQconnectdb(uri.c_str())) {
    if (PQstatus(conn_) != CONNECTION_OK) {
        // Copied before PQfinish() frees the message with the connection. The connection must be
        // released here, because the destructor does not run for an object whose constructor
        // throws.
        const std::string error = PQerrorMessage(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        throw std::runtime_error("cannot connect to " + uri + ": " + error);
    }
}

PostgresSession::~PostgresSession() {
    PQfinish(conn_);
}

void PostgresSession::execute(const std::string& sql) {
    PGresult* r = PQexec(conn_, sql.c_str());
    // Accepts statements with and without a result set; rows are discarded. An empty string is
    // neither and throws.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    if (!ok) {
        throw std::runtime_error(sql + ": " + PQerrorMessage(conn_));
    }
}

PostgresServer::~PostgresServer() {
    if (pid_ > 0) {
        // A paused server would leave the SIGINT pending and waitFor() would never return. SIGCONT
        // does nothing to processes that are already running.
        resume();
        kill(pid_, SIGINT); // fast shutdown
        waitFor(pid_);
    }
}

// The name goes into the SQL unquoted, where PostgreSQL folds it to lower case, while the returned
// URI keeps it as given. It must therefore be a plain lower-case identifier.
std::string PostgresServer::createDatabase(const std::string& name) {
    PGconn* conn = PQconnectdb(adminUri(port_).c_str());
    const std::string sql = "CREATE DATABASE " + name;
    PGresult* r = PQexec(conn, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string error = PQerrorMessage(conn);
    PQclear(r);
    PQfinish(conn);
    if (!ok) {
        throw std::runtime_error("cannot create database " + name + ": " + error);
    }
    return "postgresql://zunt@127.0.0.1:" + std::to_string(port_) + "/" + name;
}

namespace {

// The deploy folder's nginx files, copied into the server's own prefix (the
// server runs as "nobody", who may not read the source tree), their logs
// pointed there too.
std::filesystem::path CopyDeployFile(const std::filesystem::path& prefix, const char* name) {
    std::string text =
        readFile(std::filesystem::path(ZUNT_SOURCE_DIR) / "site/deploy/nginx" / name);
    const std::string logs = "/var/log/nginx/";
    // Turns "/var/log/nginx/a.log" into "a.log" inside the prefix, for every occurrence in the
    // text.
    for (std::size_t at = text.find(logs); at != std::string::npos; at = text.find(logs, at)) {
        text.replace(at, logs.size(), prefix.string() + "/");
    }
    const auto to = prefix / name;
    // The unnamed stream closes at the end of the statement, so the file is complete before a
    // server is started on it.
    std::ofstream(to) << text;
    return to;
}

// The http { } block's own lines: temporary folders in the prefix.
std::string TempPaths(const std::filesystem::path& prefix) {
    // One line per folder, such as "proxy_temp_path <prefix>/proxy;". The defaults built into
    // nginx may lie where an unprivileged user cannot write.
    std::string out;
    for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
        out += std::string("    ") + temp + "_temp_path " + (prefix / temp).string() + ";\n";
    }
    return out;
}

// A test authority and a certificate of zunt.example signed by it, with an
// OCSP responder named (nothing answers there: stapling only needs the name),
// as fullchain.pem, privkey.pem and chain.pem in `prefix`.
bool MakeCertificates(const std::filesystem::path& prefix, std::string& output) {
    const auto log = prefix / "openssl.log";
    const std::string p = prefix.string() + "/";
    std::ofstream(prefix / "leaf.cnf") << "basicConstraints = CA:FALSE\n"
                                          "subjectAltName = DNS:zunt.example\n"
                                          "authorityInfoAccess = OCSP;URI:http://127.0.0.1:9/\n";
    // Each step needs the files of those before it: the authority's key and certificate, then the
    // site's key and request, then the signature that joins them. The extensions in leaf.cnf are
    // passed when signing.
    const std::vector<std::vector<std::string>> steps = {
        {"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj",
         "/CN=ZUNT test authority", "-days", "2", "-keyout", p + "ca.key", "-out", p + "chain.pem",
         "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
         "keyUsage=critical,keyCertSign,cRLSign"},
        {"/usr/bin/openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=zunt.example",
         "-keyout", p + "privkey.pem", "-out", p + "leaf.csr"},
        {"/usr/bin/openssl", "x509", "-req", "-in", p + "leaf.csr", "-CA", p + "chain.pem",
         "-CAkey", p + "ca.key", "-CAcreateserial", "-days", "1", "-extfile", p + "leaf.cnf",
         "-out", p + "leaf.pem"},
    };
    for (const auto& step : steps) {
        if (waitFor(start(step, log)) != 0) {
            output = readFile(log);
            return false;
        }
    }
    // The site's own certificate has to come first, because nginx pairs the first one in the file
    // with the private key; the authority follows it.
    std::ofstream(prefix / "fullchain.pem")
        << readFile(prefix / "leaf.pem") << readFile(prefix / "chain.pem");
    return true;
}

// The internet-facing zunt-site.conf in `prefix`: its paths pointed at the
// prefix, its ports at free loopback ones, its upstream at `upstreamPorts`,
// inside an nginx.conf of its own. The nginx.conf's path.
std::filesystem::path WriteDeployConfig(const std::filesystem::path& prefix,
                                        const std::vector<int>& upstreamPorts, int httpPort,
                                        int httpsPort,
                                        const std::map<std::string, std::string>& lines = {}) {
    std::string site = readFile(std::string(ZUNT_SOURCE_DIR) + "/site/deploy/nginx/zunt-site.conf");
    if (!lines.empty()) {
        // Replaces each line whose first word is a key of `lines`, so a value must be the complete
        // directive, semicolon included. This runs before the paths and ports are rewritten, so
        // those replacements apply to the new lines too.
        std::istringstream in(site);
        std::string edited;
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string first;
            words >> first;
            const auto it = lines.find(first);
            edited += (it == lines.end() ? line : "    " + it->second) + "\n";
        }
        site = edited;
    }
    // The search continues after the inserted text, so a replacement that contains its own pattern
    // cannot loop. A pattern that is not found changes nothing and raises no error, so these
    // strings must match the deploy file to the letter.
    auto replace = [&site](const std::string& from, const std::string& to) {
        for (std::size_t at = site.find(from); at != std::string::npos;
             at = site.find(from, at + to.size())) {
            site.replace(at, from.size(), to);
        }
    };
    CopyDeployFile(prefix, "zunt-proxy.conf");
    CopyDeployFile(prefix, "zunt-locations.conf");
    replace("/etc/nginx/zunt/", prefix.string() + "/");
    replace("/etc/letsencrypt/live/zunt.example/", prefix.string() + "/");
    replace("/var/www/letsencrypt", prefix.string());
    // Loopback ports stand in for 80 and 443.
    replace("listen [::]:80;", "");
    replace("listen [::]:443 ssl http2 backlog=4096;", "");
    replace("listen 80;", "listen 127.0.0.1:" + std::to_string(httpPort) + ";");
    // Matched without the semicolon so that the parameters after "ssl" are kept.
    replace("listen 443 ssl", "listen 127.0.0.1:" + std::to_string(httpsPort) + " ssl");
    std::string upstream;
    for (int port : upstreamPorts) {
        upstream += "    server 127.0.0.1:" + std::to_string(port) + ";\n";
    }
    // Everything from the first upstream server up to the keepalive line is exchanged for the
    // test's ports, leaving keepalive itself in place after them. If the first marker is gone from
    // the site file, replace() throws std::out_of_range.
    const auto from = site.find("    server 127.0.0.1:8081");
    const auto to = site.find("    keepalive", from);
    site.replace(from, to - from, upstream);
    std::ofstream(prefix / "zunt-site.conf") << site;
    // "daemon off" keeps the nginx master as the very process start() returned; otherwise pid_
    // would name one that exits at once.
    std::ofstream(prefix / "nginx.conf")
        << "daemon off;\nworker_processes 2;\npid " << (prefix / "nginx.pid").string()
        << ";\nerror_log " << (prefix / "error.log").string()
        << " info;\nevents { worker_connections 4096; }\nhttp {\n"
        << TempPaths(prefix) << "    access_log " << (prefix / "other-access.log").string()
        << ";\n    include " << (prefix / "zunt-site.conf").string() << ";\n}\n";
    return prefix / "nginx.conf";
}

} // namespace

// With `deploy`, the real site configuration runs over TLS: port_ is the HTTPS port and httpPort_
// the plain one. Without it, a small configuration around the same proxy and location files serves
// plain HTTP, and both members hold the same port. `lines` matters only with `deploy`.
NginxServer::NginxServer(const std::vector<int>& upstreamPorts, bool deploy,
                         const std::map<std::string, std::string>& lines) {
    requireProgram(kNginx, "nginx");
    handOver(dir_.path());
    const auto prefix = dir_.path();
    std::string output;
    if (deploy) {
        requireProgram("/usr/bin/openssl", "openssl");
        // Made once, outside the retry loop, because the certificates do not depend on the ports.
        if (!MakeCertificates(prefix, output)) {
            throw std::runtime_error("cannot make the test certificates:\n" + output);
        }
    }
    std::string upstream;
    for (int p : upstreamPorts) {
        upstream += "        server 127.0.0.1:" + std::to_string(p) + ";\n";
    }
    // The configuration is written again on each attempt, since the ports are part of its text.
    for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
        port_ = freePort();
        httpPort_ = port_;
        std::filesystem::path config = prefix / "nginx.conf";
        if (deploy) {
            httpPort_ = freePort();
            config = WriteDeployConfig(prefix, upstreamPorts, httpPort_, port_, lines);
        } else {
            const std::string proxySettings = CopyDeployFile(prefix, "zunt-proxy.conf").string();
            const std::string locations = CopyDeployFile(prefix, "zunt-locations.conf").string();
            std::ofstream(config) << "daemon off;\n"
                                     "worker_processes 2;\n"
                                     "pid "
                                  << (prefix / "nginx.pid").string() << ";\nerror_log "
                                  << (prefix / "error.log").string()
                                  << " info;\n"
                                     "events { worker_connections 16384; }\n"
                                     "http {\n"
                                     "    access_log off;\n"
                                  << TempPaths(prefix) << "    upstream zunt_site {\n"
                                  << upstream
                                  << "        keepalive 64;\n"
                                     "    }\n"
                                     "    include "
                                  << proxySettings
                                  << ";\n"
                                     "    server {\n"
                                     "        listen 127.0.0.1:"
                                  << port_
                                  << " backlog=4096;\n"
                                     "        include "
                                  << locations
                                  << ";\n"
                                     "    }\n"
                                     "}\n";
        }
        const auto log = prefix / "nginx.out";
        // -e names the error log for the time before the configuration has been read.
        pid_ = start({kNginx, "-p", prefix.string(), "-e", (prefix / "error.log").string(), "-c",
                      config.string()},
                     log);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            // An early exit, as when a port is already taken, leads to the next attempt with new
            // ports.
            if (exited(pid_)) {
                pid_ = -1;
                break;
            }
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(static_cast<std::uint16_t>(port_));
            // An accepted TCP connection is enough to count as up, so the same probe serves the
            // HTTPS port without a handshake.
            const bool up = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            close(fd);
            if (up) {
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                throw std::runtime_error("nginx did not start:\n" + errorLog() +
                                         readFile(prefix / "nginx.out"));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (pid_ < 0) {
        throw std::runtime_error("nginx did not start:\n" + errorLog() +
                                 readFile(prefix / "nginx.out"));
    }
}

// Lets nginx -T parse the deploy configuration and print it, without staying up to serve. `output`
// receives nginx's messages and the dumped configuration whatever the result, or openssl's log if
// the certificates could not be made.
bool NginxServer::checkDeployConfig(std::string& output) {
    requireProgram(kNginx, "nginx");
    requireProgram("/usr/bin/openssl", "openssl");
    TempDir dir;
    handOver(dir.path());
    const auto prefix = dir.path();
    if (!MakeCertificates(prefix, output)) {
        return false;
    }
    const auto config = WriteDeployConfig(prefix, {freePort()}, freePort(), freePort());
    const auto log = prefix / "out.log";
    const pid_t test = start({kNginx, "-T", "-p", prefix.string(), "-e",
                              (prefix / "error.log").string(), "-c", config.string()},
                             log);
    const bool ok = waitFor(test) == 0;
    output = readFile(log);
    return ok;
}

// The authority that signed the site's certificate, for a client to verify against. The file
// exists only for a server made with `deploy`.
std::string NginxServer::caFile() const {
    return (dir_.path() / "chain.pem").string();
}

std::string NginxServer::accessLog() const {
    return readFile(dir_.path() / "zunt-access.log");
}

NginxServer::~NginxServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Reaps the master before dir_ is destroyed, which happens after this body, so nginx is
        // not left writing into it.
        waitFor(pid_);
    }
}

std::string NginxServer::errorLog() const {
    return readFile(dir_.path() / "error.log");
}

} // namespace zunt::site::testing
