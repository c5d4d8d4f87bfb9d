// SPDX-License-Identifier: MIT
#pragma once
// A growing wait after repeated tries, per key (an account name, a client
// address). The first `freeTries` tries cost nothing; each one after them
// doubles the wait, from `firstWait` up to `longestWait`. A key that has been
// quiet for `forgetAfter` starts afresh. A try is checked and counted in one
// step, before it is made, so that tries sent at once get exactly what the rule
// allows; one that went well may be taken back. The counts live in a Counts:
// the store's (shared by every instance of the site) or this process's memory.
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

    // Try counts by key, with the time of the last try (ms since 1970).
    class Counts {
    public:
        virtual ~Counts() = default;
        // Zero when the try may go ahead (it is counted), else the wait in ms.
        virtual long long take(const std::string& key, long long nowMs, const TryRule& rule) = 0;
        virtual void refund(const std::string& key) = 0;
        virtual void clear(const std::string& key) = 0;
    };

    // `prefix` keeps the keys of several throttles on one Counts apart.
    Throttle(Rule rule, Counts& counts, std::string prefix)
        : rule_(rule), counts_(counts), prefix_(std::move(prefix)) {}

    // Zero when the key may try now (and the try is counted); else how long it
    // must still wait (and nothing is counted).
    std::chrono::milliseconds take(const std::string& key, Clock::time_point now = Clock::now());
    // A try that went well counts no more.
    void refund(const std::string& key);
    // The key starts afresh.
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
    long long take(const std::string& key, long long nowMs, const TryRule& rule) override;
    void refund(const std::string& key) override;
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
    long long take(const std::string& key, long long nowMs, const TryRule& rule) override {
        return store_.takeTry(key, nowMs, rule);
    }
    void refund(const std::string& key) override { store_.refundTry(key); }
    void clear(const std::string& key) override { store_.clearFailures(key); }

private:
    Store& store_;
};

} // namespace zunt::site
