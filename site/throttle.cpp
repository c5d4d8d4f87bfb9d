#include "throttle.h"

#include <algorithm>
#include <vector>

namespace zunt::site {
namespace {

long long millis(Throttle::Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

} // namespace

std::chrono::milliseconds Throttle::waitFor(const std::string& key, Clock::time_point now) {
    const auto record = counts_.get(prefix_ + key);
    if (!record) {
        return std::chrono::milliseconds(0);
    }
    const auto [failures, last] = *record;
    const long long nowMs = millis(now);
    const int over = failures - rule_.freeTries;
    if (over <= 0 || nowMs - last >= rule_.forgetAfter.count()) {
        return std::chrono::milliseconds(0);
    }
    auto wait = rule_.firstWait;
    for (int i = 1; i < over && wait < rule_.longestWait; ++i) {
        wait *= 2;
    }
    const long long until = last + std::min(wait, rule_.longestWait).count();
    return std::chrono::milliseconds(std::max(0LL, until - nowMs));
}

void Throttle::failed(const std::string& key, Clock::time_point now) {
    const long long nowMs = millis(now);
    counts_.add(prefix_ + key, nowMs, nowMs - rule_.forgetAfter.count());
}

void Throttle::succeeded(const std::string& key) {
    counts_.clear(prefix_ + key);
}

int MemoryCounts::add(const std::string& key, long long nowMs, long long forgetBeforeMs) {
    std::lock_guard lock(mutex_);
    if (entries_.size() >= maxKeys_ && entries_.find(key) == entries_.end()) {
        std::erase_if(entries_,
                      [&](const auto& item) { return item.second.second < forgetBeforeMs; });
        // Still full: the least recently failed half goes.
        if (entries_.size() >= maxKeys_) {
            std::vector<long long> times;
            times.reserve(entries_.size());
            for (const auto& item : entries_) {
                times.push_back(item.second.second);
            }
            std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
            const long long cut = times[times.size() / 2];
            std::erase_if(entries_, [&](const auto& item) { return item.second.second <= cut; });
        }
    }
    auto& [count, last] = entries_[key];
    count = count > 0 && last >= forgetBeforeMs ? count + 1 : 1;
    last = nowMs;
    return count;
}

std::optional<std::pair<int, long long>> MemoryCounts::get(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void MemoryCounts::clear(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

} // namespace zunt::site
