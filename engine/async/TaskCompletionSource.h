#pragma once
// A task completed by hand: Task() hands out tasks that complete when the source gets a result, an
// exception or a cancellation. Any number of tasks (and awaiters) may wait on one source; each gets
// the result (a copy; a move-only result goes to the first awaiter that resumes). Awaiters waiting
// when the source completes resume in the scheduler's next pass, never inside Set*; a task awaited
// after completion goes on at once.
//
// Copies of a source share its state. When the last copy is destroyed without a result, the source
// counts as cancelled, so nothing waits for good on a completion that can no longer come.
// Main thread only.
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/async/OperationCanceledError.h"
#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"
#include "engine/async/detail/SchedulerNode.h"
#include "engine/async/detail/SignalState.h"

namespace engine {

namespace detail {

template<class T> class CompletionState final : public SignalState {
public:
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    std::optional<Stored> value;
    std::exception_ptr error;
    bool canceled = false;
    int sources = 0;
};

template<class T> class CompletionAwaiter : public WaitNode {
public:
    explicit CompletionAwaiter(std::shared_ptr<CompletionState<T>> state) : state_(std::move(state)) { }

    bool await_ready() const { return state_->IsSet(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        Scheduler::Current().Park(*this, handle, false);
        registration_ = SignalRegistration(state_, [this] { Wake(); });
    }
    T await_resume()
    {
        registration_.Reset();
        if (state_->error)
            std::rethrow_exception(state_->error);
        if (state_->canceled)
            throw OperationCanceledError();
        if constexpr (std::is_void_v<T>)
            return;
        else if constexpr (std::is_copy_constructible_v<T>)
            return *state_->value;
        else
            return std::move(*state_->value);
    }

private:
    std::shared_ptr<CompletionState<T>> state_;
    SignalRegistration registration_;
};

} // namespace detail

template<class T = void> class TaskCompletionSource {
public:
    using State = detail::CompletionState<T>;

    TaskCompletionSource() : state_(std::make_shared<State>()) { state_->sources = 1; }
    TaskCompletionSource(const TaskCompletionSource& other) : state_(other.state_)
    {
        if (state_)
            ++state_->sources;
    }
    TaskCompletionSource(TaskCompletionSource&& other) noexcept : state_(std::exchange(other.state_, nullptr)) { }
    TaskCompletionSource& operator=(TaskCompletionSource other) noexcept
    {
        std::swap(state_, other.state_);
        return *this;
    }
    ~TaskCompletionSource()
    {
        if (!state_ || --state_->sources > 0)
            return;
        auto state = std::exchange(state_, nullptr);
        if (!state->IsSet()) {
            state->canceled = true;
            state->Set();
        }
    }

    // A new task that waits for this source's completion. A moved-from source throws std::logic_error.
    ::engine::Task<T> Task() const { return Await(Checked()); }

    bool IsCompleted() const { return state_ && state_->IsSet(); }

    // The Set* calls throw std::logic_error when the source has already completed; the TrySet* calls
    // return false instead.
    void SetResult() requires std::is_void_v<T>
    {
        if (!TrySetResult())
            throw AlreadyCompleted();
    }
    bool TrySetResult() requires std::is_void_v<T>
    {
        return Complete([](State& state) { state.value.emplace(); });
    }

    template<class V = T>
    requires(!std::is_void_v<T> && std::is_constructible_v<T, V&&>) void SetResult(V&& value)
    {
        if (!TrySetResult(std::forward<V>(value)))
            throw AlreadyCompleted();
    }
    template<class V = T>
    requires(!std::is_void_v<T> && std::is_constructible_v<T, V&&>) bool TrySetResult(V&& value)
    {
        return Complete([&](State& state) { state.value.emplace(std::forward<V>(value)); });
    }

    // A null exception is refused with std::invalid_argument.
    void SetException(std::exception_ptr error)
    {
        if (!TrySetException(std::move(error)))
            throw AlreadyCompleted();
    }
    bool TrySetException(std::exception_ptr error)
    {
        if (!error)
            throw std::invalid_argument("TaskCompletionSource::SetException: the exception is null");
        return Complete([&](State& state) { state.error = std::move(error); });
    }

    // Awaiters get OperationCanceledError.
    void SetCanceled()
    {
        if (!TrySetCanceled())
            throw AlreadyCompleted();
    }
    bool TrySetCanceled()
    {
        return Complete([](State& state) { state.canceled = true; });
    }

private:
    static std::logic_error AlreadyCompleted()
    {
        return std::logic_error("TaskCompletionSource: the task has already completed.");
    }

    const std::shared_ptr<State>& Checked() const
    {
        if (!state_)
            throw std::logic_error("TaskCompletionSource: the source has been moved from.");
        return state_;
    }

    template<class F> bool Complete(F&& store)
    {
        auto state = Checked();
        if (state->IsSet())
            return false;
        store(*state);
        state->Set();
        return true;
    }

    static ::engine::Task<T> Await(std::shared_ptr<State> state)
    {
        co_return co_await detail::CompletionAwaiter<T>(std::move(state));
    }

    std::shared_ptr<State> state_;
};

} // namespace engine
