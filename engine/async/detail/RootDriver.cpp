#include "engine/async/detail/RootDriver.h"

#include <exception>

#include "engine/async/OperationCanceledError.h"
#include "engine/core/Log.h"

namespace engine::detail {
namespace {

struct RootDriver {
    struct promise_type {
        RootDriver get_return_object() noexcept
        {
            return RootDriver {std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        // Kept suspended at the end; the root sees done() and destroys the frame itself.
        std::suspend_always final_suspend() const noexcept { return {}; }
        void return_void() const noexcept { }
        void unhandled_exception() const noexcept
        {
            try {
                throw;
            } catch (const OperationCanceledError&) {
            } catch (...) {
                ReportUnobserved(std::current_exception());
            }
        }

        static void ReportUnobserved(std::exception_ptr error) noexcept
        {
            try {
                Log::Exception(error);
            } catch (...) {
                // A failing log subscriber must not take the scheduler down with it.
            }
        }
    };

    std::coroutine_handle<promise_type> handle;
};

RootDriver DriveRoot(Task<void> task) { co_await std::move(task); }

} // namespace

std::coroutine_handle<> MakeRootDriver(Task<void> task) { return DriveRoot(std::move(task)).handle; }

} // namespace engine::detail
