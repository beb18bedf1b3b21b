#pragma once
// Waiting in tests for something another process or thread brings about.
#include <chrono>
#include <thread>

namespace pellora::test {

// Whether `condition` holds, asked every 20 ms, within `timeout`.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

}  // namespace pellora::test
