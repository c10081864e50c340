// Test support: waiting for what a test cannot hurry (a child that has to get
// somewhere first), without a deadline of its own in the assertions.
#pragma once

#include <chrono>
#include <thread>

namespace zavtest {

// True once the condition holds; false after a minute, the bound of a hung run.
template <typename Condition>
bool waitUntil(Condition condition) {
    for (int i = 0; i < 6000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace zavtest
