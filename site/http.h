// SPDX-License-Identifier: MIT
#pragma once
// The site's HTTP/1.1 server (Boost.Beast over Asio). A fixed set of I/O threads
// reads and writes every connection without blocking, so a slow or idle client
// costs a socket and a timer, never a thread. The router sends each whole
// request down one of three lanes: answered at once on the I/O thread that read
// it (work that never waits), or handed to one of two bounded pools of workers,
// one for requests that wait on the database and one for password hashing, so
// that neither holds up the I/O threads nor the other. A pool whose queue is
// full, or that cannot start a request in time, answers 503 with Retry-After.
// The framing is strict: one Host, no Transfer-Encoding but a lone "chunked".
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
    // Sent only this much later: a client that tries again before it was told
    // it may is kept waiting on a timer, at the cost of a socket, instead of
    // being answered at once and sending the next try at once.
    std::chrono::milliseconds hold{0};
    // A second step that waits for the hashing lane (a password to check or to
    // hash), set by a request whose checks that need no hashing have passed:
    // its answer is sent instead of this one. `asker` names who asked (the
    // client's address), of whom the lane holds a few steps at most;
    // `reserved` steps take the lane's share that no others can.
    std::function<Response()> then;
    std::string asker;
    bool reserved = false;
};

using Handler = std::function<Response(const Request&)>;

// Inline: answered on the I/O thread; Store: work that may write to the
// database; Read: pages that only read it, on workers of their own, so that
// they are answered while writes wait for a lock; Hash: password hashing.
enum class Lane { Inline, Store, Read, Hash };

struct Limits {
    int ioThreads = 2;
    int workers = 8;              // threads of the store lane
    std::size_t queue = 4096;     // requests waiting for one of them; beyond, 503
    int hashWorkers = 2;          // threads of the hashing lane
    std::size_t hashQueue = 64;   // requests waiting for one of them; beyond, 503
    std::size_t hashPerAsker = 8; // one asker's steps queued or running; beyond, 503
    // Steps marked reserved have a queue of their own, taken first, and a
    // worker of their own besides the hashWorkers.
    std::size_t hashReservedQueue = 16;
    int readWorkers = 2; // threads of the read lane (its queue is `queue` long)
    // A request that waited this long for a worker is answered 503 instead.
    std::chrono::milliseconds queueWait{5000};
    std::size_t maxConnections = 8192; // further connections are closed at once
    std::size_t heldAnswers = 1024;    // answers held at once; beyond, they go at once
    int backlog = 4096;
    std::size_t headerBytes = 16 * 1024; // request line and header lines together
    std::size_t headerFields = 100;
    std::size_t bodyBytes = 64 * 1024;
    // From the first byte awaited to the last byte of a request (also the idle
    // time allowed on a kept-alive connection), and for writing one answer.
    std::chrono::milliseconds readTimeout{5000};
    std::chrono::milliseconds writeTimeout{5000};
};

// Called once per answer, from the thread that answered: also for requests the
// server refused itself (then the request holds what could be read of it).
using Logger = std::function<void(const Request&, const Response&)>;
// The lane of a request.
using Router = std::function<Lane(const Request&)>;

class Server {
public:
    // Without a router every request goes to the store lane. `commonHeaders`
    // go with every answer that does not set them itself, the server's own
    // refusals included.
    Server(Handler handler, Limits limits, Logger logger = {}, Router router = {},
           Fields commonHeaders = {});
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
