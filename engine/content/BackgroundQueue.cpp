/*
 * Runs queued work on a fixed set of worker threads, started in the constructor and joined in the
 * destructor. mutex_ guards queue_ and stopping_, and wake_ tells sleeping workers that one of
 * them has changed.
 */
#include "engine/content/BackgroundQueue.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine::content {

BackgroundQueue::BackgroundQueue(Engine& /*engine*/)
{
    // One to four workers: 16 hardware threads give 4, 6 give 3, and an unknown count of 0 gives
    // 1.
    const unsigned count = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
    for (unsigned i = 0; i < count; ++i) {
        threads_.emplace_back([this] { Loop(); });
    }
}

BackgroundQueue::~BackgroundQueue()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& thread : threads_) {
        thread.join();
    }
}

BackgroundQueue& BackgroundQueue::Current() { return Engine::Current().Service<BackgroundQueue>(); }

void BackgroundQueue::Run(std::function<void()> work)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void BackgroundQueue::Loop()
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) {
                return;
            }
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs with the mutex released, so other workers can take work meanwhile.
        work();
    }
}

} // namespace engine::content
