#pragma once
// The site's HTTP/1.1 server (Boost.Beast over Asio). A fixed set of I/O threads
// reads and writes every connection without blocking, so a slow or idle client
// costs a socket and a timer, never a thread. Whole requests are answered on the
// I/O thread that read them, except those the offload test picks (slow work
// such as password hashing): these go to a bounded pool of workers, so that
// they never hold up the I/O threads.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zunt::site::http {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method; // as sent: "GET", "POST", "HEAD", ...
    std::string target; // raw request target, "/app/receive.php?key=..."
    std::string path;   // the target's path, percent-decoded
    Fields headers;
    std::string body;
    std::string peer; // the connection's remote address

    // The first value of a header (names compared ignoring case), empty when missing.
    std::string header(std::string_view name) const;
    std::vector<std::string> headerValues(std::string_view name) const;
};

struct Response {
    int status = 200;
    std::string contentType;
    Fields headers;
    std::string body;
};

using Handler = std::function<Response(const Request&)>;

struct Limits {
    int ioThreads = 2;
    int workers = 8;                   // threads that run the handler
    std::size_t queue = 4096;          // requests waiting for a worker; beyond, 503
    std::size_t maxConnections = 8192; // further connections are closed at once
    int backlog = 4096;
    std::size_t headerBytes = 16 * 1024; // request line and header lines together
    std::size_t headerFields = 100;
    std::size_t bodyBytes = 64 * 1024;
    // From the first byte awaited to the last byte of a request (also the idle
    // time allowed on a kept-alive connection), and for writing one answer.
    std::chrono::milliseconds readTimeout{5000};
    std::chrono::milliseconds writeTimeout{5000};
};

// Called once per answered request, from the thread that answered it.
using Logger = std::function<void(const Request&, const Response&)>;
// True for a request that should go to the worker pool.
using Offload = std::function<bool(const Request&)>;

class Server {
public:
    // Without an offload test every request goes to the worker pool.
    Server(Handler handler, Limits limits, Logger logger = {}, Offload offload = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and listens; the port taken (useful with port 0). Throws
    // std::runtime_error when the address cannot be bound.
    int listen(const std::string& address, int port);
    // Serves until stop() (or SIGINT/SIGTERM when `stopOnSignals`); returns then.
    void run(bool stopOnSignals);
    // Thread-safe; may be called from a handler or a signal watcher.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Percent-decoding of a request path: "%0A" gives the byte, "+" stays "+".
std::string decodePath(std::string_view target);

} // namespace zunt::site::http
