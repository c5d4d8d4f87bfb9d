// SPDX-License-Identifier: MIT
#pragma once
// Threads of a test: what one of them throws fails the test it runs in, with
// its message, instead of ending the whole test program; and one still
// running when the test ends early (a failed ASSERT) is joined, not left to
// end the program either.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <thread>
#include <utility>

namespace zunt::site::testing {

inline std::jthread RecordingThread(std::function<void()> body) {
    return std::jthread([body = std::move(body)] {
        try {
            body();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "a thread of the test threw: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "a thread of the test threw";
        }
    });
}

// How many waits of a throttle, a second and then each twice the one before,
// can have run out one after another within `span`: tries sent at once are
// counted one after another (each takes the count's lock), so under load the
// last of them may be counted after a wait that began with an earlier one.
inline int WaitsWithin(std::chrono::steady_clock::duration span) {
    int waits = 0;
    for (auto wait = std::chrono::seconds(1), end = wait; end <= span; wait *= 2, end += wait) {
        ++waits;
    }
    return waits;
}

// Counts a thread in at a starting line when it leaves its scope, however it
// leaves it: the others never wait for one that failed on its way there.
class Arrival {
public:
    explicit Arrival(std::atomic<int>& arrived) : arrived_(arrived) {}
    ~Arrival() { ++arrived_; }
    Arrival(const Arrival&) = delete;
    Arrival& operator=(const Arrival&) = delete;

private:
    std::atomic<int>& arrived_;
};

} // namespace zunt::site::testing
