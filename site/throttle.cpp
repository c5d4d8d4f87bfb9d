// SPDX-License-Identifier: MIT
#include "throttle.h"

#include <algorithm>
#include <vector>

namespace zunt::site {
namespace {

long long millis(Throttle::Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

} // namespace

std::chrono::milliseconds Throttle::take(const std::string& key, Clock::time_point now) {
    // The braces fill TryRule by position, so the order here must follow its fields; durations go
    // in as plain millisecond counts.
    const TryRule rule{rule_.freeTries, rule_.firstWait.count(), rule_.longestWait.count(),
                       rule_.forgetAfter.count()};
    return std::chrono::milliseconds(counts_.take(prefix_ + key, millis(now), rule));
}

void Throttle::refund(const std::string& key) {
    counts_.refund(prefix_ + key);
}

void Throttle::succeeded(const std::string& key) {
    counts_.clear(prefix_ + key);
}

long long MemoryCounts::take(const std::string& key, long long nowMs, const TryRule& rule) {
    // Held from the lookup to the store, so two calls for one key cannot both judge from the same
    // old count.
    std::lock_guard lock(mutex_);
    if (const auto it = entries_.find(key); it != entries_.end()) {
        const auto [count, last] = it->second;
        // A refused try returns before the entry is touched: count and time stay, so asking again
        // during a wait does not lengthen it.
        if (const long long wait = TryWaitMs(count, last, nowMs, rule); wait > 0) {
            return wait;
        }
        it->second = {CountAfterTry(count, last, nowMs, rule), nowMs};
        return 0;
    }
    if (entries_.size() >= maxKeys_) {
        const long long forgetBefore = nowMs - rule.forgetAfterMs;
        std::erase_if(entries_,
                      [&](const auto& item) { return item.second.second < forgetBefore; });
        // Still full: the least recently tried half goes.
        if (entries_.size() >= maxKeys_) {
            std::vector<long long> times;
            times.reserve(entries_.size());
            for (const auto& item : entries_) {
                times.push_back(item.second.second);
            }
            // Only the middle value has to be in its place, so no full sort is needed. With times
            // 40, 10, 30, 20 the cut is 30, and the entries at 10, 20 and 30 go.
            std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
            const long long cut = times[times.size() / 2];
            std::erase_if(entries_, [&](const auto& item) { return item.second.second <= cut; });
        }
    }
    entries_[key] = {1, nowMs};
    return 0;
}

void MemoryCounts::refund(const std::string& key) {
    std::lock_guard lock(mutex_);
    // An unknown key or a count already at zero is left alone, so the count never drops below
    // zero; the time of the last try stays as it was.
    if (const auto it = entries_.find(key); it != entries_.end() && it->second.first > 0) {
        --it->second.first;
    }
}

void MemoryCounts::clear(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

} // namespace zunt::site
