// SPDX-License-Identifier: MIT
#include "http.h"
#include "text.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>

namespace zunt::site::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

// Threads carry the name of their lane ("top -H", /proc/PID/task/*/comm), so
// that what each lane costs can be seen from outside.
void nameThread(const char* name) {
    pthread_setname_np(pthread_self(), name);
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x + 32);
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y + 32);
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

// A fixed set of threads taking jobs from a bounded queue.
class WorkerPool {
public:
    WorkerPool(int threads, std::size_t capacity, const char* name) : capacity_(capacity) {
        for (int i = 0; i < threads; ++i) {
            threads_.emplace_back([this, name] {
                nameThread(name);
                loop();
            });
        }
    }
    ~WorkerPool() { shutdown(); }

    // False when the queue is full or the pool is shutting down.
    bool submit(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_ || jobs_.size() >= capacity_) {
                return false;
            }
            jobs_.push_back(std::move(job));
        }
        ready_.notify_one();
        return true;
    }

    // Runs what is queued, then ends the threads.
    void shutdown() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        for (auto& t : threads_) {
            if (t.joinable()) {
                t.join();
            }
        }
        threads_.clear();
    }

private:
    void loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) {
                    return;
                }
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

// The hashing lane: a few threads taking jobs from two bounded queues, the
// reserved one first; one more thread takes only reserved jobs, so that they
// never wait behind a queue of others. Each asker has a few open jobs queued
// or running at most.
class HashLane {
public:
    HashLane(int threads, std::size_t capacity, std::size_t reservedCapacity, std::size_t perAsker)
        : capacity_(capacity), reservedCapacity_(reservedCapacity), perAsker_(perAsker) {
        for (int i = 0; i <= threads; ++i) {
            const bool reservedOnly = i == threads;
            threads_.emplace_back([this, reservedOnly] {
                nameThread("zunt-hash");
                loop(reservedOnly);
            });
        }
    }
    ~HashLane() { shutdown(); }

    // False when the asker has too many jobs, the queue is full or the lane
    // is shutting down.
    bool submit(std::function<void()> job, const std::string& asker, bool reserved) {
        {
            std::lock_guard lock(mutex_);
            auto& queue = reserved ? reserved_ : open_;
            if (stopping_ || queue.size() >= (reserved ? reservedCapacity_ : capacity_)) {
                return false;
            }
            // The reserved queue is bounded by its own size: only browsers
            // the site knows come there, though they may share an address
            // with strangers.
            if (!reserved) {
                std::size_t& mine = byAsker_[asker];
                if (mine >= perAsker_) {
                    return false;
                }
                ++mine;
            }
            queue.push_back({std::move(job), asker, !reserved});
        }
        // Every thread may take a reserved job; only the general ones an open one.
        ready_.notify_all();
        return true;
    }

    void shutdown() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        for (auto& t : threads_) {
            if (t.joinable()) {
                t.join();
            }
        }
        threads_.clear();
    }

private:
    struct Job {
        std::function<void()> run;
        std::string asker;
        bool counted = false; // among the asker's jobs
    };

    void loop(bool reservedOnly) {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] {
                    return stopping_ || !reserved_.empty() || (!reservedOnly && !open_.empty());
                });
                auto& queue = !reserved_.empty() ? reserved_ : open_;
                if (queue.empty() || (reservedOnly && &queue == &open_)) {
                    return;
                }
                job = std::move(queue.front());
                queue.pop_front();
            }
            job.run();
            if (!job.counted) {
                continue;
            }
            std::lock_guard lock(mutex_);
            if (const auto it = byAsker_.find(job.asker);
                it != byAsker_.end() && --it->second == 0) {
                byAsker_.erase(it);
            }
        }
    }

    std::size_t capacity_;
    std::size_t reservedCapacity_;
    std::size_t perAsker_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> open_;
    std::deque<Job> reserved_;
    std::unordered_map<std::string, std::size_t> byAsker_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

const char* reasonOf(int status) {
    return bhttp::obsolete_reason(static_cast<bhttp::status>(status)).data();
}

// Answers that the server gives by itself, without the handler.
constexpr const char* kPlainPage = "<!DOCTYPE html><html><head><meta charset=\"windows-1251\">"
                                   "<title>%d</title></head><body><p>%d %s</p></body></html>\n";

std::string plainPage(int status) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, kPlainPage, status, status, reasonOf(status));
    return buffer;
}

Response plainAnswer(int status) {
    Response response;
    response.status = status;
    response.contentType = "text/html; charset=windows-1251";
    response.body = plainPage(status);
    return response;
}

} // namespace

std::string Request::header(std::string_view name) const {
    for (const auto& [k, v] : headers) {
        if (sameName(k, name)) {
            return v;
        }
    }
    return {};
}

std::vector<std::string> Request::headerValues(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& [k, v] : headers) {
        if (sameName(k, name)) {
            out.push_back(v);
        }
    }
    return out;
}

std::string decodePath(std::string_view target) {
    const std::size_t end = target.find_first_of("?#");
    const std::string_view path = target.substr(0, end);
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size()) {
            const int hi = hexDigitValue(path[i + 1]);
            const int lo = hexDigitValue(path[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(path[i]);
    }
    return out;
}

namespace {

// Lower-case ASCII, blanks and tabs at either end dropped.
std::string token(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    std::string out(text.substr(first, text.find_last_not_of(" \t") - first + 1));
    for (char& ch : out) {
        if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch + 32);
        }
    }
    return out;
}

// The status that refuses a request header whose framing is not plain: 0 when
// it is. Exactly one Host; a Transfer-Encoding only as a lone "chunked" and
// never beside a Content-Length, so that no two readers of the same bytes can
// see different requests in them.
template <class Header> int framingFault(const Header& h) {
    if (h.count(bhttp::field::host) != 1) {
        return 400;
    }
    std::vector<std::string> codings;
    for (auto it = h.find(bhttp::field::transfer_encoding);
         it != h.end() && it->name() == bhttp::field::transfer_encoding; ++it) {
        const std::string_view value(it->value().data(), it->value().size());
        for (std::size_t pos = 0; pos <= value.size();) {
            std::size_t end = value.find(',', pos);
            if (end == std::string_view::npos) {
                end = value.size();
            }
            codings.push_back(token(value.substr(pos, end - pos)));
            pos = end + 1;
        }
    }
    if (codings.empty()) {
        return 0;
    }
    if (h.count(bhttp::field::content_length) != 0) {
        return 400;
    }
    if (codings.size() == 1 && codings.front() == "chunked") {
        return 0;
    }
    // A coding this server does not know before a final chunked; without a
    // final chunked the length of the body cannot be told at all.
    return codings.back() == "chunked" ? 501 : 400;
}

using SteadyClock = std::chrono::steady_clock;

} // namespace

struct Server::Impl {
    Impl(Handler h, Limits l, Logger lg, Router r, Fields common)
        : handler(std::move(h)), limits(l), logger(std::move(lg)), router(std::move(r)),
          commonHeaders(std::move(common)), contexts(makeContexts(l.ioThreads)),
          ioc(*contexts.front()), acceptor(ioc), signals(ioc, SIGINT, SIGTERM),
          pool(l.workers, l.queue, "zunt-store"), readPool(l.readWorkers, l.queue, "zunt-read"),
          hashPool(l.hashWorkers, l.hashQueue, l.hashReservedQueue, l.hashPerAsker) {}

    // One event loop per I/O thread: a connection lives on one of them from its
    // accept to its end, so reading, answering and writing never change threads.
    static std::vector<std::unique_ptr<asio::io_context>> makeContexts(int count) {
        std::vector<std::unique_ptr<asio::io_context>> out;
        for (int i = 0; i < std::max(count, 1); ++i) {
            out.push_back(std::make_unique<asio::io_context>(1));
        }
        return out;
    }

    class Session;
    void accept();

    Handler handler;
    Limits limits;
    Logger logger;
    Router router;
    Fields commonHeaders;
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    asio::io_context& ioc; // the one that accepts
    std::size_t nextContext = 0;
    tcp::acceptor acceptor;
    asio::signal_set signals;
    WorkerPool pool;     // the store lane
    WorkerPool readPool; // the read lane
    HashLane hashPool;   // the hashing lane
    std::atomic<std::size_t> connections{0};
    std::atomic<std::size_t> held{0}; // answers waiting out their hold
    std::atomic<bool> stopped{false};
};

class Server::Impl::Session : public std::enable_shared_from_this<Session> {
public:
    // The buffer holds one request's header at most (the body passes through
    // it in pieces), so that it is the header cap that answers an oversized one.
    Session(Impl& server, tcp::socket socket)
        : server_(server), stream_(std::move(socket)), holdTimer_(stream_.get_executor()),
          buffer_(server.limits.headerBytes + 8192) {
        ++server_.connections;
    }
    ~Session() { --server_.connections; }

    void start() {
        beast::error_code ignored;
        stream_.socket().set_option(tcp::no_delay(true), ignored);
        const auto remote = stream_.socket().remote_endpoint(ignored);
        peer_ = ignored ? std::string() : remote.address().to_string();
        read();
    }

private:
    void read() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(server_.limits.headerBytes));
        parser_->body_limit(server_.limits.bodyBytes);
        stream_.expires_after(server_.limits.readTimeout);
        bhttp::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
    }

    // Whether the connection simply ended: nothing to answer.
    static bool ended(beast::error_code ec) {
        return ec == bhttp::error::end_of_stream || ec == beast::error::timeout ||
               ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
               ec == asio::error::eof;
    }

    // Ends or refuses the connection after a failed read; false when the
    // read went well.
    bool failed(beast::error_code ec) {
        if (ended(ec))
            close();
        else if (ec == bhttp::error::header_limit)
            refuse(431);
        else if (ec == bhttp::error::body_limit)
            refuse(413);
        else if (ec)
            refuse(400);
        return static_cast<bool>(ec);
    }

    void onHeader(beast::error_code ec) {
        if (failed(ec))
            return;
        const auto& header = parser_->get();
        if (static_cast<std::size_t>(std::distance(header.begin(), header.end())) >
            server_.limits.headerFields) {
            refuse(431);
            return;
        }
        if (const int fault = framingFault(header); fault != 0) {
            refuse(fault);
            return;
        }
        bhttp::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        if (failed(ec))
            return;
        auto message = parser_->release();
        auto request = std::make_shared<Request>(requestOf(message));
        request->body = std::move(message.body());
        const bool keepAlive = message.keep_alive();
        const unsigned version = message.version();
        const bool head = request->method == "HEAD";
        const Lane lane = server_.router ? server_.router(*request) : Lane::Store;
        // No read runs while a worker has the request: the timer must not end
        // a connection whose answer is still being made.
        if (lane == Lane::Inline) {
            // Quick requests are answered here on the I/O thread: no hand-over
            // to another thread and back.
            Response response = answer(*request);
            if (!response.then) {
                write(std::move(response), keepAlive, version, head);
                return;
            }
            stream_.expires_never();
            deliver(std::move(response), request, keepAlive, version, head);
            return;
        }
        stream_.expires_never();
        if (lane == Lane::Hash) {
            // A request that is all hashing: its one step is the whole answer.
            Response step;
            step.then = [self = shared_from_this(), request] {
                return self->server_.handler(*request);
            };
            step.asker = peer_;
            deliver(std::move(step), request, keepAlive, version, head);
            return;
        }
        const auto queuedAt = SteadyClock::now();
        WorkerPool& pool = lane == Lane::Read ? server_.readPool : server_.pool;
        const bool queued =
            pool.submit([self = shared_from_this(), request, keepAlive, version, head, queuedAt] {
                // A request that waited too long is not started: its client has
                // most likely given up, and the ones behind it should not wait more.
                Response response = SteadyClock::now() - queuedAt > self->server_.limits.queueWait
                                        ? self->own(*request, 503)
                                        : self->answer(*request);
                self->deliver(std::move(response), request, keepAlive, version, head);
            });
        if (!queued) {
            write(own(*request, 503), false, version, false);
        }
    }

    // Writes the answer on the connection's own thread, or hands its second
    // step to the hashing lane first. Called from any thread.
    void deliver(Response response, const std::shared_ptr<Request>& request, bool keepAlive,
                 unsigned version, bool head) {
        if (response.then) {
            auto step = std::move(response.then);
            const auto queuedAt = SteadyClock::now();
            const bool queued = server_.hashPool.submit(
                [self = shared_from_this(), request, step = std::move(step), keepAlive, version,
                 head, queuedAt] {
                    Response answer;
                    if (SteadyClock::now() - queuedAt > self->server_.limits.queueWait) {
                        answer = self->own(*request, 503);
                    } else {
                        try {
                            answer = step();
                        } catch (...) {
                            answer = plainAnswer(500);
                        }
                        answer.then = nullptr;
                        if (self->server_.logger) {
                            self->server_.logger(*request, answer);
                        }
                    }
                    self->deliver(std::move(answer), request, keepAlive, version, head);
                },
                response.asker, response.reserved);
            if (!queued) {
                deliver(own(*request, 503), request, false, version, false);
            }
            return;
        }
        asio::post(
            stream_.get_executor(),
            [self = shared_from_this(), response = std::move(response), keepAlive, version,
             head]() mutable { self->write(std::move(response), keepAlive, version, head); });
    }

    template <class Header> Request requestOf(const Header& message) const {
        Request request;
        request.method = std::string(message.method_string());
        request.target = std::string(message.target());
        request.path = decodePath(request.target);
        request.peer = peer_;
        for (const auto& field : message) {
            request.headers.emplace_back(std::string(field.name_string()),
                                         std::string(field.value()));
        }
        return request;
    }

    // An answer of the server's own, logged like the handler's.
    Response own(const Request& request, int status) {
        Response response = plainAnswer(status);
        if (status == 503) {
            response.headers.emplace_back("Retry-After", "2");
        }
        if (server_.logger) {
            server_.logger(request, response);
        }
        return response;
    }

    Response answer(const Request& request) {
        Response response;
        try {
            response = server_.handler(request);
        } catch (...) {
            response = plainAnswer(500);
        }
        // A step still to come is logged with its own answer.
        if (server_.logger && !response.then) {
            server_.logger(request, response);
        }
        return response;
    }

    void write(Response response, bool keepAlive, unsigned version, bool head) {
        if (response.hold.count() > 0) {
            const auto hold = std::exchange(response.hold, {});
            if (server_.held.fetch_add(1) < server_.limits.heldAnswers) {
                holdTimer_.expires_after(hold);
                holdTimer_.async_wait([self = shared_from_this(), response = std::move(response),
                                       keepAlive, version, head](beast::error_code) mutable {
                    --self->server_.held;
                    self->write(std::move(response), keepAlive, version, head);
                });
                return;
            }
            // Too many held already: this one goes at once.
            --server_.held;
        }
        auto res = std::make_shared<bhttp::response<bhttp::string_body>>(
            static_cast<bhttp::status>(response.status), version);
        if (!response.contentType.empty()) {
            res->set(bhttp::field::content_type, response.contentType);
        }
        for (auto& [k, v] : response.headers) {
            res->insert(k, v);
        }
        for (const auto& [k, v] : server_.commonHeaders) {
            if (res->find(k) == res->end()) {
                res->insert(k, v);
            }
        }
        const std::size_t length = response.body.size();
        if (!head) {
            res->body() = std::move(response.body);
        }
        res->content_length(length);
        res->keep_alive(keepAlive && !server_.stopped);
        stream_.expires_after(server_.limits.writeTimeout);
        bhttp::async_write(stream_, *res,
                           [self = shared_from_this(), res](beast::error_code ec, std::size_t) {
                               if (ec || !res->keep_alive()) {
                                   self->close();
                                   return;
                               }
                               self->read();
                           });
    }

    // An answer for a request that cannot be read, then the end of the connection.
    void refuse(int status) {
        Request request;
        request.peer = peer_;
        if (parser_ && parser_->is_header_done()) {
            request = requestOf(parser_->get());
        }
        write(own(request, status), false, 11, false);
    }

    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    Impl& server_;
    beast::tcp_stream stream_;
    asio::steady_timer holdTimer_;
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    std::string peer_;
};

void Server::Impl::accept() {
    asio::io_context& target = *contexts[nextContext++ % contexts.size()];
    acceptor.async_accept(target, [this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !acceptor.is_open()) {
            return;
        }
        if (ec) {
            // Out of descriptors or memory: try again a little later instead
            // of spinning on the same error.
            auto timer = std::make_shared<asio::steady_timer>(ioc, std::chrono::milliseconds(50));
            timer->async_wait([this, timer](beast::error_code) { accept(); });
            return;
        }
        if (connections.load() >= limits.maxConnections) {
            beast::error_code ignored;
            socket.close(ignored);
        } else {
            std::make_shared<Session>(*this, std::move(socket))->start();
        }
        accept();
    });
}

Server::Server(Handler handler, Limits limits, Logger logger, Router router, Fields commonHeaders)
    : impl_(std::make_unique<Impl>(std::move(handler), limits, std::move(logger), std::move(router),
                                   std::move(commonHeaders))) {}

Server::~Server() {
    stop();
    impl_->pool.shutdown();
    impl_->readPool.shutdown();
    impl_->hashPool.shutdown();
}

int Server::listen(const std::string& address, int port) {
    beast::error_code ec;
    const auto ip = asio::ip::make_address(address, ec);
    if (ec) {
        throw std::runtime_error("not an IP address: " + address);
    }
    const tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    auto& a = impl_->acceptor;
    a.open(endpoint.protocol(), ec);
    if (!ec) {
        // SO_REUSEADDR only: a restart may bind at once, but a port another
        // program holds is refused.
        a.set_option(asio::socket_base::reuse_address(true), ec);
    }
    if (!ec) {
        a.bind(endpoint, ec);
    }
    if (!ec) {
        a.listen(impl_->limits.backlog, ec);
    }
    if (ec) {
        throw std::runtime_error("cannot listen on " + address + " port " + std::to_string(port) +
                                 ": " + ec.message());
    }
    return a.local_endpoint().port();
}

void Server::run(bool stopOnSignals) {
    if (stopOnSignals) {
        impl_->signals.async_wait([this](beast::error_code ec, int) {
            if (!ec) {
                stop();
            }
        });
    }
    impl_->accept();
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keep;
    for (auto& c : impl_->contexts) {
        keep.push_back(asio::make_work_guard(*c));
    }
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < impl_->contexts.size(); ++i) {
        threads.emplace_back([this, i] {
            nameThread("zunt-io");
            impl_->contexts[i]->run();
        });
    }
    // The calling thread, which keeps the program's name, is the I/O thread
    // that also accepts.
    impl_->ioc.run();
    keep.clear();
    for (auto& t : threads) {
        t.join();
    }
    // Requests already with a worker are finished before the store closes.
    // A store request may still hand a step to the hashing lane.
    impl_->readPool.shutdown();
    impl_->pool.shutdown();
    impl_->hashPool.shutdown();
}

void Server::stop() {
    if (impl_->stopped.exchange(true)) {
        return;
    }
    asio::post(impl_->ioc, [this] {
        beast::error_code ignored;
        impl_->acceptor.close(ignored);
        impl_->signals.cancel(ignored);
        for (auto& c : impl_->contexts) {
            c->stop();
        }
    });
}

} // namespace zunt::site::http
