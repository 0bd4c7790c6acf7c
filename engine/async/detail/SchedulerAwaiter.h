#pragma once
// The common part of the scheduler's awaiters: a wait node plus an optional cancellation token.
// Awaiting with a token that is already cancelled does not suspend and throws OperationCanceledError;
// a cancellation during the wait wakes the coroutine, which then throws it. The registration is a
// member, so an awaiter destroyed with its frame unregisters before its node unlinks.
#include <coroutine>

#include "engine/async/CancellationRegistration.h"
#include "engine/async/CancellationToken.h"
#include "engine/async/OperationCanceledError.h"
#include "engine/async/Scheduler.h"
#include "engine/async/detail/SchedulerNode.h"

namespace engine::detail {

class SchedulerAwaiter : public WaitNode {
public:
    explicit SchedulerAwaiter(CancellationToken token) : token_(std::move(token)) { }
    SchedulerAwaiter(SchedulerAwaiter&& other) noexcept
        : WaitNode(std::move(other)), token_(std::move(other.token_)) { }

protected:
    bool IsCanceled() const { return canceled_ || token_.IsCancellationRequested(); }

    void Suspend(Scheduler& scheduler, std::coroutine_handle<> handle, bool polled)
    {
        scheduler.Park(*this, handle, polled);
        if (token_.CanBeCancelled()) {
            registration_ = CancellationRegistration(token_, [this] {
                canceled_ = true;
                Wake();
            });
        }
    }

    void ThrowIfCanceled()
    {
        registration_.Reset();
        if (IsCanceled())
            throw OperationCanceledError();
    }

private:
    CancellationToken token_;
    CancellationRegistration registration_;
    bool canceled_ = false;
};

} // namespace engine::detail
