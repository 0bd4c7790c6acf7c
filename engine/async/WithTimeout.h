#pragma once
// Races a task against a time limit and/or a cancellation token.
//
//   co_await WithTimeout(LoadThing(address), 20.0f);         TimeoutError after 20 s of game time
//   co_await WithCancellation(LoadThing(address), token);    OperationCanceledError on cancellation
//
// The task starts when the returned task is awaited, and the time limit counts from then, in scaled
// game time (it does not run out while TimeScale() is 0). When the limit or the cancellation wins, the
// unfinished task's frame is destroyed without being resumed (its awaiters unregister themselves, its
// locals' destructors run), so nothing of it lingers or runs later. When the task wins, its result or
// its exception is passed on as is. A token already cancelled throws without starting the task.
// A negative or not-a-number time limit is refused with std::invalid_argument.
#include <cmath>
#include <coroutine>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "engine/async/TimeoutError.h"
#include "engine/async/detail/SchedulerAwaiter.h"

namespace engine {

namespace detail {

template<class T> class RaceAwaiter : public SchedulerAwaiter {
public:
    // `seconds` < 0 means no time limit.
    RaceAwaiter(Task<T> task, double seconds, CancellationToken token)
        : SchedulerAwaiter(std::move(token)), task_(std::move(task)), seconds_(seconds)
    {
    }

    bool await_ready() const { return IsCanceled() || !task_.IsValid() || task_.IsDone(); }

    bool await_suspend(std::coroutine_handle<> outer)
    {
        Scheduler& scheduler = Scheduler::Current();
        if (seconds_ >= 0)
            deadline_ = scheduler.GameTime() + seconds_;
        Suspend(scheduler, outer, seconds_ >= 0);
        // The task resumes `outer` when it ends; the scheduler resumes `outer` when the time is up or
        // the token is cancelled. await_resume tells the two apart by whether the task is done.
        return task_.handle_.promise().StartFrom(outer, task_.handle_);
    }

    T await_resume()
    {
        Unlink();
        if (task_.IsValid() && task_.IsDone()) {
            if constexpr (std::is_void_v<T>)
                return task_.handle_.promise().Result();
            else
                return std::move(task_.handle_.promise()).Result();
        }
        bool started = task_.IsValid() && task_.handle_.promise().IsStarted();
        task_ = Task<T>();
        ThrowIfCanceled();
        if (!started)
            throw std::logic_error("Racing an empty task.");
        std::ostringstream message;
        message << "The operation has timed out after " << seconds_ << " seconds.";
        throw TimeoutError(message.str());
    }

protected:
    bool IsDue(Scheduler& scheduler) override { return seconds_ >= 0 && scheduler.GameTime() >= deadline_; }

private:
    Task<T> task_;
    double seconds_;
    double deadline_ = 0;
};

inline double CheckedTimeout(float seconds)
{
    if (std::isnan(seconds) || seconds < 0)
        throw std::invalid_argument("WithTimeout: the time limit must be a number of seconds >= 0");
    return seconds;
}

} // namespace detail

template<class T> Task<T> WithTimeout(Task<T> task, float seconds, CancellationToken token = {})
{
    co_return co_await detail::RaceAwaiter<T>(std::move(task), detail::CheckedTimeout(seconds), std::move(token));
}

template<class T> Task<T> WithCancellation(Task<T> task, CancellationToken token)
{
    co_return co_await detail::RaceAwaiter<T>(std::move(task), -1.0, std::move(token));
}

} // namespace engine
