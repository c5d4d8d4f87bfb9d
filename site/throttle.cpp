#include "throttle.h"

#include <algorithm>
#include <vector>

namespace zunt::site {

std::chrono::milliseconds Throttle::waitFor(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end() || it->second.blockedUntil <= now) {
        return std::chrono::milliseconds(0);
    }
    return std::chrono::ceil<std::chrono::milliseconds>(it->second.blockedUntil - now);
}

void Throttle::failed(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (entries_.size() >= maxKeys_ && entries_.find(key) == entries_.end()) {
        prune(now);
    }
    Entry& e = entries_[key];
    if (e.failures > 0 && now - e.last >= rule_.forgetAfter) {
        e = Entry{};
    }
    ++e.failures;
    e.last = now;
    const int over = e.failures - rule_.freeTries;
    if (over > 0) {
        auto wait = rule_.firstWait;
        for (int i = 1; i < over && wait < rule_.longestWait; ++i) {
            wait *= 2;
        }
        e.blockedUntil = now + std::min(wait, rule_.longestWait);
    }
}

void Throttle::succeeded(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

void Throttle::prune(Clock::time_point now) {
    std::erase_if(entries_, [&](const auto& item) {
        return item.second.blockedUntil <= now && now - item.second.last >= rule_.forgetAfter;
    });
    // Still full: the least recently failed half goes.
    if (entries_.size() >= maxKeys_) {
        std::vector<Clock::time_point> times;
        times.reserve(entries_.size());
        for (const auto& item : entries_) {
            times.push_back(item.second.last);
        }
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        const auto cut = times[times.size() / 2];
        std::erase_if(entries_, [&](const auto& item) { return item.second.last <= cut; });
    }
}

} // namespace zunt::site
