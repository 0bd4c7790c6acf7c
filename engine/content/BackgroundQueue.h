#pragma once
// A few worker threads for the content system's heavy work off the main thread (checking a
// downloaded bundle's hash, writing it into the cache): a frame must not wait for hundreds of
// megabytes to be hashed, and several bundles are checked at once. Work hands its result back
// with Engine::Post. An Engine service: destroying it drops the work not started and waits for
// the running work, so nothing runs once the engine is gone.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
class Engine;
}

namespace engine::content {

class BackgroundQueue {
public:
    explicit BackgroundQueue(Engine& engine);
    BackgroundQueue(const BackgroundQueue&) = delete;
    BackgroundQueue& operator=(const BackgroundQueue&) = delete;
    ~BackgroundQueue();

    static BackgroundQueue& Current();

    // Runs `work` on a worker thread; it must not touch main-thread state.
    void Run(std::function<void()> work);

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace engine::content
