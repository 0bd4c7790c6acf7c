#include "engine/async/detail/SignalState.h"

#include <utility>

namespace engine::detail {

bool SignalState::Set()
{
    if (set_)
        return false;
    set_ = true;
    while (auto* callback = static_cast<Callback*>(callbacks_.PopFront())) {
        // Moved out first: the callback may drop its own registration, which frees the node.
        auto fn = std::move(callback->fn);
        if (fn)
            fn();
    }
    return true;
}

SignalRegistration::SignalRegistration(std::shared_ptr<SignalState> state, std::function<void()> fn)
{
    if (!state || !fn)
        return;
    if (state->IsSet()) {
        fn();
        return;
    }
    state_ = std::move(state);
    callback_ = std::make_unique<SignalState::Callback>();
    callback_->fn = std::move(fn);
    state_->Add(*callback_);
}

SignalRegistration& SignalRegistration::operator=(SignalRegistration&& other) noexcept
{
    if (this == &other)
        return *this;
    Reset();
    state_ = std::move(other.state_);
    callback_ = std::move(other.callback_);
    return *this;
}

void SignalRegistration::Reset()
{
    // The node unlinks itself as it goes.
    callback_.reset();
    state_.reset();
}

} // namespace engine::detail
