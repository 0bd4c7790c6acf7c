#pragma once
// The listening side of a cancellation. A default token belongs to no source and can never be
// cancelled, so APIs take one by value with a default argument and cost nothing when none is given.
// Tokens are cheap to copy; all copies see the same state. Main thread only.
#include <memory>

#include "engine/async/detail/CancellationState.h"

namespace engine {

class CancellationToken {
public:
    CancellationToken() = default;

    // The default token, spelled out.
    static CancellationToken None() { return {}; }

    bool IsCancellationRequested() const { return state_ && state_->IsSet(); }
    // False for a default token and for a token whose sources were all destroyed without cancelling.
    bool CanBeCancelled() const { return state_ && (state_->IsSet() || state_->sources > 0); }
    // Throws OperationCanceledError when cancellation was requested.
    void ThrowIfCancellationRequested() const;

    bool operator==(const CancellationToken& other) const { return state_ == other.state_; }

private:
    friend class CancellationTokenSource;
    friend class CancellationRegistration;

    explicit CancellationToken(std::shared_ptr<detail::CancellationState> state) : state_(std::move(state)) { }

    std::shared_ptr<detail::CancellationState> state_;
};

} // namespace engine
