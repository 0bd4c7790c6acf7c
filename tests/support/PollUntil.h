#pragma once
// A bounded wait for work that completes elsewhere (a worker thread, a local server): runs `step`
// (a tick or a pump of the engine) every millisecond until `done` holds; false once `limit` passed.
#include <chrono>
#include <functional>
#include <thread>

namespace gctest {

inline bool PollUntil(const std::function<bool()>& done, const std::function<void()>& step,
    std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        step();
    }
    return true;
}

} // namespace gctest
