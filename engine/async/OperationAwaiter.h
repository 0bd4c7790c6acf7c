#pragma once
// Awaiting the operations of other engine kinds (the content system's load handles, web requests):
// any type that satisfies AwaitableOperation can be awaited directly inside a Task, or through
// WaitFor(handle, token) when a cancellation token is wanted.
//
// The shape asked of an operation:
//     bool IsDone() const;                            true once it has completed (successfully or not)
//     R OnCompleted(std::function<void()> callback);  calls `callback` once, on the main thread, when it
//                                                     completes; R is anything (void, a Connection, ...)
// The awaiter does not suspend when IsDone() is already true. Otherwise it registers a callback that
// only marks the coroutine ready; the scheduler resumes it in its next pass (FramePhase::UpdateTasks).
// If the awaiter is destroyed first (its frame was destroyed), the callback does nothing, whether or
// not the operation lets it unsubscribe: a non-void R is kept and dropped with the awaiter, for
// operations whose registration ends itself. The co_await gives nothing back; the caller reads the
// result and status from the operation itself.
#include <concepts>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/async/CancellationToken.h"
#include "engine/async/detail/SchedulerAwaiter.h"

namespace engine {

template<class H>
concept AwaitableOperation = !requires(H & h)
{
    h.await_ready();
}
&&!requires(H & h) { h.operator co_await(); }
&&requires(H& h, std::function<void()> callback)
{
    {
        h.IsDone()
        } -> std::convertible_to<bool>;
    h.OnCompleted(std::move(callback));
};

// `A` is the operation type for an operation moved in (kept by value), or a reference to it for an
// lvalue (kept by reference; it lives in the awaiting frame across the suspension).
template<class A> class OperationAwaiter : public detail::SchedulerAwaiter {
public:
    using Operation = std::remove_reference_t<A>;

    explicit OperationAwaiter(A&& operation, CancellationToken token = {})
        : SchedulerAwaiter(std::move(token)), operation_(std::forward<A>(operation))
    {
    }
    OperationAwaiter(OperationAwaiter&& other) noexcept(
        std::is_nothrow_move_constructible_v<Operation> || std::is_reference_v<A>)
        : SchedulerAwaiter(std::move(other)), operation_(std::forward<A>(other.operation_))
    {
    }
    ~OperationAwaiter() override { guard_.reset(); }

    bool await_ready() { return IsCanceled() || static_cast<bool>(operation_.IsDone()); }

    bool await_suspend(std::coroutine_handle<> handle)
    {
        Suspend(Scheduler::Current(), handle, false);
        guard_ = std::make_shared<OperationAwaiter*>(this);
        std::weak_ptr<OperationAwaiter*> weak = guard_;
        auto callback = [weak] {
            if (auto guard = weak.lock())
                (*guard)->Wake();
        };
        if constexpr (std::is_void_v<Registration>)
            operation_.OnCompleted(std::move(callback));
        else
            registration_.emplace(operation_.OnCompleted(std::move(callback)));
        // Completed while we subscribed (or synchronously inside OnCompleted): go on at once.
        if (!operation_.IsDone())
            return true;
        Unlink();
        return false;
    }

    void await_resume() { ThrowIfCanceled(); }

private:
    using Registration = decltype(std::declval<Operation&>().OnCompleted(std::function<void()> {}));
    using RegistrationSlot
        = std::conditional_t<std::is_void_v<Registration>, std::monostate, std::optional<Registration>>;

    A operation_;
    RegistrationSlot registration_;
    std::shared_ptr<OperationAwaiter*> guard_;
};

// Awaits `operation` with a cancellation token: a cancellation ends the wait with
// OperationCanceledError (the operation itself goes on).
template<AwaitableOperation H> OperationAwaiter<H> WaitFor(H&& operation, CancellationToken token = {})
{
    return OperationAwaiter<H>(std::forward<H>(operation), std::move(token));
}

} // namespace engine
