#pragma once
// A lazy, single-threaded coroutine task. Nothing runs until the task is awaited (or started with
// FireAndForget / StartRoutine); awaiting it runs it at once, and a task that suspended resumes its
// awaiter by symmetric transfer when it ends, so chains of tasks do not grow the stack. An
// exception that leaves the task is rethrown into its awaiter. Move-only; destroying a Task destroys
// its frame (and so every frame it awaits), whether or not it has run. (A task that finishes without
// suspending hands control straight back; see TaskPromiseBase.)
//
// Write coroutines as named functions (or member functions) that take their parameters by value:
// a coroutine keeps its parameters in its frame, but a lambda's captures live in the lambda object,
// which is usually gone long before the frame.
//
// Inside a Task, `co_await` also accepts any AwaitableOperation (see OperationAwaiter.h).
#include <coroutine>
#include <exception>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/async/OperationAwaiter.h"

namespace engine {

template<class T = void> class Task;

namespace detail {

template<class T> class RaceAwaiter;

// Starting a task from its awaiter: the awaiter resumes the task with an ordinary call and, when the
// task has already finished by the time that call returns, simply goes on without suspending. Only a
// task that really suspended resumes its awaiter from its final suspension (by symmetric transfer).
// So a loop awaiting tasks that finish at once never nests calls, even where the compiler does not
// turn symmetric transfer into a tail call (unoptimised builds).
class TaskPromiseBase {
public:
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template<class Promise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> finished) const noexcept
        {
            TaskPromiseBase& promise = finished.promise();
            if (promise.state_ == State::Running) {
                // Finished inside StartFrom's call: back to it, and it goes on with the awaiter.
                promise.state_ = State::Completed;
                return std::noop_coroutine();
            }
            promise.state_ = State::Completed;
            if (promise.continuation_)
                return promise.continuation_;
            return std::noop_coroutine();
        }
        void await_resume() const noexcept { }
    };

    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }

    template<class A> decltype(auto) await_transform(A&& awaitable)
    {
        if constexpr (AwaitableOperation<std::remove_reference_t<A>>)
            return OperationAwaiter<A>(std::forward<A>(awaitable));
        else
            return std::forward<A>(awaitable);
    }

    // True once an awaiter has started the task.
    bool IsStarted() const { return state_ != State::NotStarted; }

    // Runs `self` (this promise's coroutine) on behalf of `awaiting`. Returns true when the task
    // suspended, in which case it resumes `awaiting` when it ends; false when it has already ended and
    // `awaiting` should simply go on.
    bool StartFrom(std::coroutine_handle<> awaiting, std::coroutine_handle<> self)
    {
        if (IsStarted())
            throw std::logic_error("The task is already being awaited.");
        continuation_ = awaiting;
        state_ = State::Running;
        self.resume();
        if (state_ == State::Completed)
            return false;
        state_ = State::Suspended;
        return true;
    }

private:
    enum class State : unsigned char { NotStarted, Running, Suspended, Completed };

    std::coroutine_handle<> continuation_;
    State state_ = State::NotStarted;
};

template<class T> class TaskPromise final : public TaskPromiseBase {
public:
    Task<T> get_return_object() noexcept;

    void unhandled_exception() noexcept { result_.template emplace<2>(std::current_exception()); }

    template<class V = T>
    requires std::is_convertible_v<V&&, T>
    void return_value(V&& value) noexcept(std::is_nothrow_constructible_v<T, V&&>)
    {
        result_.template emplace<1>(std::forward<V>(value));
    }

    T& Result() &
    {
        Check();
        return std::get<1>(result_);
    }
    T Result() &&
    {
        Check();
        return std::move(std::get<1>(result_));
    }

private:
    void Check() const
    {
        if (result_.index() == 2)
            std::rethrow_exception(std::get<2>(result_));
        if (result_.index() == 0)
            throw std::logic_error("The task has not completed.");
    }

    std::variant<std::monostate, T, std::exception_ptr> result_;
};

template<> class TaskPromise<void> final : public TaskPromiseBase {
public:
    Task<void> get_return_object() noexcept;

    void unhandled_exception() noexcept { error_ = std::current_exception(); }
    void return_void() noexcept { }

    void Result() const
    {
        if (error_)
            std::rethrow_exception(error_);
    }

private:
    std::exception_ptr error_;
};

} // namespace detail

template<class T> class [[nodiscard]] Task {
public:
    static_assert(!std::is_reference_v<T>, "Task<T&> is not supported; return a pointer or a Ref");

    using promise_type = detail::TaskPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() noexcept = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) { }
    Task& operator=(Task&& other) noexcept
    {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    // False for a default-constructed or moved-from task.
    bool IsValid() const noexcept { return static_cast<bool>(handle_); }
    bool IsDone() const noexcept { return handle_ && handle_.done(); }

    // Awaiting an lvalue task gives a reference to its result (it stays in the task); awaiting an
    // rvalue moves the result out. A task can be awaited by one coroutine at a time; once done it can
    // be awaited again and gives the same result (or exception). Awaiting an empty task throws
    // std::logic_error.
    auto operator co_await() & noexcept { return Awaiter<false> {handle_}; }
    auto operator co_await() && noexcept { return Awaiter<true> {handle_}; }

private:
    friend class detail::TaskPromise<T>;
    template<class U> friend class detail::RaceAwaiter;

    template<bool MoveResult> struct Awaiter {
        Handle handle;

        bool await_ready() const noexcept { return !handle || handle.done(); }
        bool await_suspend(std::coroutine_handle<> awaiting) { return handle.promise().StartFrom(awaiting, handle); }
        decltype(auto) await_resume()
        {
            if (!handle)
                throw std::logic_error("Awaiting an empty task.");
            if constexpr (MoveResult)
                return std::move(handle.promise()).Result();
            else
                return handle.promise().Result();
        }
    };

    explicit Task(Handle handle) noexcept : handle_(handle) { }

    void Reset() noexcept
    {
        if (handle_)
            std::exchange(handle_, nullptr).destroy();
    }

    Handle handle_;
};

namespace detail {

template<class T> Task<T> TaskPromise<T>::get_return_object() noexcept
{
    return Task<T>(std::coroutine_handle<TaskPromise>::from_promise(*this));
}

inline Task<void> TaskPromise<void>::get_return_object() noexcept
{
    return Task<void>(std::coroutine_handle<TaskPromise>::from_promise(*this));
}

} // namespace detail

} // namespace engine
