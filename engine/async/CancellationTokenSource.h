#pragma once
// The cancelling side. Copies share one state (like the reference it stands for); Cancel on any of
// them cancels every token. Cancel runs the registered callbacks synchronously, in registration order,
// before it returns; awaiters woken by it resume in the scheduler's next pass, never inside Cancel.
// Main thread only.
#include <memory>

#include "engine/async/CancellationToken.h"

namespace engine {

class CancellationTokenSource {
public:
    CancellationTokenSource();
    CancellationTokenSource(const CancellationTokenSource& other);
    CancellationTokenSource(CancellationTokenSource&& other) noexcept;
    CancellationTokenSource& operator=(const CancellationTokenSource& other);
    CancellationTokenSource& operator=(CancellationTokenSource&& other) noexcept;
    // The last source destroyed without cancelling makes its tokens uncancellable (CanBeCancelled()
    // turns false); waits on them simply run to their end.
    ~CancellationTokenSource();

    // A moved-from source hands out default tokens.
    CancellationToken Token() const { return CancellationToken(state_); }
    // Idempotent; a moved-from source ignores it.
    void Cancel();
    bool IsCancellationRequested() const { return state_ && state_->IsSet(); }

private:
    void Release();

    std::shared_ptr<detail::CancellationState> state_;
};

} // namespace engine
