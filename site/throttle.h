#pragma once
// A growing wait after repeated failures, per key (an account name, a client
// address). The first `freeTries` failures cost nothing; each one after them
// doubles the wait, from `firstWait` up to `longestWait`. A key that has been
// quiet for `forgetAfter` starts afresh. The counts live in a Counts: the
// store's (shared by every instance of the site) or this process's memory.
#include "store.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace zunt::site {

class Throttle {
public:
    using Clock = std::chrono::system_clock;
    struct Rule {
        int freeTries = 5;
        std::chrono::milliseconds firstWait{1000};
        std::chrono::milliseconds longestWait{5 * 60 * 1000};
        std::chrono::milliseconds forgetAfter{15 * 60 * 1000};
    };

    // Failure counts by key, with the time of the last failure (ms since 1970).
    class Counts {
    public:
        virtual ~Counts() = default;
        // One more failure; a count last raised before `forgetBeforeMs` starts
        // again from one. The new count.
        virtual int add(const std::string& key, long long nowMs, long long forgetBeforeMs) = 0;
        virtual std::optional<std::pair<int, long long>> get(const std::string& key) = 0;
        virtual void clear(const std::string& key) = 0;
    };

    // `prefix` keeps the keys of several throttles on one Counts apart.
    Throttle(Rule rule, Counts& counts, std::string prefix)
        : rule_(rule), counts_(counts), prefix_(std::move(prefix)) {}

    // How long the key must still wait; zero when it may try now.
    std::chrono::milliseconds waitFor(const std::string& key, Clock::time_point now = Clock::now());
    void failed(const std::string& key, Clock::time_point now = Clock::now());
    void succeeded(const std::string& key);

private:
    Rule rule_;
    Counts& counts_;
    std::string prefix_;
};

// Counts in this process's memory; at most `maxKeys`, the oldest quiet ones
// are dropped first.
class MemoryCounts final : public Throttle::Counts {
public:
    explicit MemoryCounts(std::size_t maxKeys = 100000) : maxKeys_(maxKeys) {}
    int add(const std::string& key, long long nowMs, long long forgetBeforeMs) override;
    std::optional<std::pair<int, long long>> get(const std::string& key) override;
    void clear(const std::string& key) override;

private:
    std::size_t maxKeys_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::pair<int, long long>> entries_;
};

// Counts in the store, seen alike by every instance that shares it.
class StoreCounts final : public Throttle::Counts {
public:
    explicit StoreCounts(Store& store) : store_(store) {}
    int add(const std::string& key, long long nowMs, long long forgetBeforeMs) override {
        return store_.addFailure(key, nowMs, forgetBeforeMs);
    }
    std::optional<std::pair<int, long long>> get(const std::string& key) override {
        return store_.failures(key);
    }
    void clear(const std::string& key) override { store_.clearFailures(key); }

private:
    Store& store_;
};

} // namespace zunt::site
