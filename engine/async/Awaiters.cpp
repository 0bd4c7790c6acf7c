/*
 * Implements the waits that the scheduler polls. Each await_suspend notes a starting frame or a
 * deadline and then hands the coroutine over through Suspend; IsDue later compares that note with
 * the scheduler's current frame or clock. Cancellation surfaces in await_resume, inside the
 * waiting coroutine.
 */
#include "engine/async/Awaiters.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

void NextFrameAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    Scheduler& scheduler = Scheduler::Current();
    frame_ = scheduler.Frame();
    Suspend(scheduler, handle, true);
}

// Strictly greater, so a wait begun in frame 10 is not due before frame 11, even if it is polled
// again in frame 10.
bool NextFrameAwaiter::IsDue(Scheduler& scheduler) { return scheduler.Frame() > frame_; }

DelayAwaiter::DelayAwaiter(double seconds, bool realtime, CancellationToken token)
    : SchedulerAwaiter(std::move(token)), seconds_(seconds), realtime_(realtime)
{
    if (std::isnan(seconds))
        throw std::invalid_argument(std::string(realtime ? "WaitForSecondsRealtime" : "WaitForSeconds")
            + ": the number of seconds is not a number");
}

double DelayAwaiter::Clock(Scheduler& scheduler) const
{
    return realtime_ ? scheduler.RealTime() : scheduler.GameTime();
}

void DelayAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    Scheduler& scheduler = Scheduler::Current();
    // The deadline counts from the suspension, not from the construction of the awaiter: 1.5
    // seconds awaited at clock 12 ends at 13.5. Clock must read the same time source here and in
    // IsDue.
    deadline_ = Clock(scheduler) + seconds_;
    Suspend(scheduler, handle, true);
}

bool DelayAwaiter::IsDue(Scheduler& scheduler) { return Clock(scheduler) >= deadline_; }

WaitUntilAwaiter::WaitUntilAwaiter(std::function<bool()> predicate, CancellationToken token)
    : SchedulerAwaiter(std::move(token)), predicate_(std::move(predicate))
{
    // Refused here because calling an empty std::function would throw only later, at the first
    // test.
    if (!predicate_)
        throw std::invalid_argument("WaitUntil: the predicate is empty");
}

// Cancellation is checked first, so the predicate does not run under a token that has already
// fired.
bool WaitUntilAwaiter::await_ready() { return IsCanceled() || predicate_(); }

void WaitUntilAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    Scheduler& scheduler = Scheduler::Current();
    // await_ready has already tested the predicate in this frame, so the next test waits for a
    // later one.
    frame_ = scheduler.Frame();
    Suspend(scheduler, handle, true);
}

bool WaitUntilAwaiter::IsDue(Scheduler& scheduler)
{
    if (scheduler.Frame() <= frame_)
        return false;
    // Recorded before the test, which limits the predicate to one call per frame.
    frame_ = scheduler.Frame();
    try {
        return predicate_();
    } catch (...) {
        // The exception is kept so it does not escape into the scheduler's pass; returning true
        // resumes the coroutine, where await_resume throws it.
        error_ = std::current_exception();
        return true;
    }
}

void WaitUntilAwaiter::await_resume()
{
    // A predicate's error takes precedence over cancellation when both are present.
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
    ThrowIfCanceled();
}

NextFrameAwaiter NextFrame(CancellationToken token) { return NextFrameAwaiter(std::move(token)); }

DelayAwaiter WaitForSeconds(float seconds, CancellationToken token)
{
    return DelayAwaiter(seconds, false, std::move(token));
}

DelayAwaiter WaitForSecondsRealtime(float seconds, CancellationToken token)
{
    return DelayAwaiter(seconds, true, std::move(token));
}

WaitUntilAwaiter WaitUntil(std::function<bool()> predicate, CancellationToken token)
{
    return WaitUntilAwaiter(std::move(predicate), std::move(token));
}

} // namespace engine
