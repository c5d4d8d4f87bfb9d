// SPDX-License-Identifier: MIT
#pragma once
// Threads of a test: what one of them throws fails the test it runs in, with
// its message, instead of ending the whole test program; and one still
// running when the test ends early (a failed ASSERT) is joined, not left to
// end the program either.
#include <gtest/gtest.h>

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

} // namespace zunt::site::testing
