// SPDX-License-Identifier: MIT
#pragma once
// A fixed set of database connections shared by the site's workers. A caller
// holds one for the span of one store call; a caller that finds none free
// waits for the next one given back. A connection is checked before it is
// handed out (`healthy()`) and after use (`usable()`): a broken one is closed
// and a new one opened in its place, so that a database that went away and
// came back costs no request a failure.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zunt::site {

template <class Connection> class ConnectionPool {
public:
    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> c)
            : pool_(pool), connection_(std::move(c)) {}
        ~Lease() {
            if (connection_ && connection_->usable()) {
                pool_.giveBack(std::move(connection_));
            } else if (connection_) {
                discard();
            }
        }
        Lease(Lease&& other) noexcept
            : pool_(other.pool_), connection_(std::move(other.connection_)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection* operator->() const { return connection_.get(); }
        Connection& operator*() const { return *connection_; }
        // A connection found broken is closed instead of being given back; the
        // pool opens a new one in its place.
        void discard() {
            connection_.reset();
            pool_.replaceLost();
        }

    private:
        ConnectionPool& pool_;
        std::unique_ptr<Connection> connection_;
    };

    template <class Factory>
    explicit ConnectionPool(Factory factory) : factory_(std::move(factory)) {}

    void add(std::unique_ptr<Connection> c) {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(c));
        cv_.notify_one();
    }

    Lease acquire() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return !idle_.empty() || lost_ > 0; });
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            lock.unlock();
            if (c->healthy()) {
                return Lease(*this, std::move(c));
            }
            c.reset(); // broken while idle: a new one instead
        } else {
            --lost_;
            lock.unlock();
        }
        try {
            return Lease(*this, factory_());
        } catch (...) {
            replaceLost();
            throw;
        }
    }

private:
    void giveBack(std::unique_ptr<Connection> c) { add(std::move(c)); }
    void replaceLost() {
        std::lock_guard lock(mutex_);
        ++lost_;
        cv_.notify_one();
    }

    std::function<std::unique_ptr<Connection>()> factory_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::unique_ptr<Connection>> idle_;
    int lost_ = 0;
};

} // namespace zunt::site
