// SPDX-License-Identifier: MIT
#pragma once
// Threads of a test that race each other: an exception that escapes one is
// recorded as the test's failure, with what it said, instead of ending the
// whole test program (and every test after it) in std::terminate.
#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <thread>
#include <utility>

namespace zunt::site::testing {

template <class F> std::thread TestThread(F body) {
    return std::thread([body = std::move(body)]() mutable {
        try {
            body();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "a thread of the test ended with: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "a thread of the test ended with an exception";
        }
    });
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
