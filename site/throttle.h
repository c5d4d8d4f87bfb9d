#pragma once
// A growing wait after repeated failures, per key (an account name, a client
// address). The first `freeTries` failures cost nothing; each one after them
// doubles the wait, from `firstWait` up to `longestWait`. A key that has been
// quiet for `forgetAfter` starts afresh. Thread-safe; the number of keys kept is
// bounded, the oldest quiet ones are dropped first.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zunt::site {

class Throttle {
public:
    using Clock = std::chrono::steady_clock;
    struct Rule {
        int freeTries = 5;
        std::chrono::milliseconds firstWait{1000};
        std::chrono::milliseconds longestWait{5 * 60 * 1000};
        std::chrono::milliseconds forgetAfter{15 * 60 * 1000};
    };

    explicit Throttle(Rule rule, std::size_t maxKeys = 100000) : rule_(rule), maxKeys_(maxKeys) {}

    // How long the key must still wait; zero when it may try now.
    std::chrono::milliseconds waitFor(const std::string& key, Clock::time_point now = Clock::now());
    void failed(const std::string& key, Clock::time_point now = Clock::now());
    void succeeded(const std::string& key);

private:
    struct Entry {
        int failures = 0;
        Clock::time_point last;
        Clock::time_point blockedUntil;
    };
    void prune(Clock::time_point now);

    Rule rule_;
    std::size_t maxKeys_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

} // namespace zunt::site
