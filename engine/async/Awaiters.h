#pragma once
// The frame and time awaiters. All resume in the scheduler's pass (FramePhase::UpdateTasks), on the
// main thread, and all take an optional cancellation token (see detail/SchedulerAwaiter.h).
//
//   co_await NextFrame();                  resumes in the next frame's UpdateTasks, never the same frame
//   co_await WaitForSeconds(1.5f);         scaled game time: waits longer under TimeScale() < 1, for
//                                          good under TimeScale() 0
//   co_await WaitForSecondsRealtime(1.5f); unscaled time
//   co_await WaitUntil(predicate);         tested at once, then once per later frame
//
// A wait of zero or fewer seconds does not suspend. A seconds value that is not a number is refused
// with std::invalid_argument (it would otherwise never end, nor fail).
#include <coroutine>
#include <exception>
#include <functional>

#include "engine/async/CancellationToken.h"
#include "engine/async/detail/SchedulerAwaiter.h"

namespace engine {

class NextFrameAwaiter : public detail::SchedulerAwaiter {
public:
    explicit NextFrameAwaiter(CancellationToken token) : SchedulerAwaiter(std::move(token)) { }

    bool await_ready() const { return IsCanceled(); }
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() { ThrowIfCanceled(); }

protected:
    bool IsDue(Scheduler& scheduler) override;

private:
    int frame_ = 0;
};

class DelayAwaiter : public detail::SchedulerAwaiter {
public:
    DelayAwaiter(double seconds, bool realtime, CancellationToken token);

    bool await_ready() const { return IsCanceled() || seconds_ <= 0; }
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() { ThrowIfCanceled(); }

protected:
    bool IsDue(Scheduler& scheduler) override;

private:
    double Clock(Scheduler& scheduler) const;

    double seconds_;
    bool realtime_;
    double deadline_ = 0;
};

class WaitUntilAwaiter : public detail::SchedulerAwaiter {
public:
    // An empty predicate is refused with std::invalid_argument.
    WaitUntilAwaiter(std::function<bool()> predicate, CancellationToken token);

    // The first test runs here; an exception from it propagates from the co_await.
    bool await_ready();
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume();

protected:
    // An exception from a later test ends the wait and is rethrown into the coroutine.
    bool IsDue(Scheduler& scheduler) override;

private:
    std::function<bool()> predicate_;
    int frame_ = 0;
    std::exception_ptr error_;
};

NextFrameAwaiter NextFrame(CancellationToken token = {});
DelayAwaiter WaitForSeconds(float seconds, CancellationToken token = {});
DelayAwaiter WaitForSecondsRealtime(float seconds, CancellationToken token = {});
WaitUntilAwaiter WaitUntil(std::function<bool()> predicate, CancellationToken token = {});

} // namespace engine
