#include "engine/async/detail/SignalState.h"

#include <utility>

namespace engine::detail {

SignalState::~SignalState()
{
    // Registrations hold the state alive, so nothing is linked here; unlink defensively anyway.
    while (head_)
        Remove(*head_);
}

bool SignalState::Set()
{
    if (set_)
        return false;
    set_ = true;
    while (head_) {
        Callback* callback = head_;
        Remove(*callback);
        // Moved out first: the callback may drop its own registration, which frees the node.
        auto fn = std::move(callback->fn);
        if (fn)
            fn();
    }
    return true;
}

void SignalState::Add(Callback& callback)
{
    if (callback.linked)
        return;
    callback.prev = tail_;
    callback.next = nullptr;
    if (tail_)
        tail_->next = &callback;
    else
        head_ = &callback;
    tail_ = &callback;
    callback.linked = true;
}

void SignalState::Remove(Callback& callback)
{
    if (!callback.linked)
        return;
    if (callback.prev)
        callback.prev->next = callback.next;
    else
        head_ = callback.next;
    if (callback.next)
        callback.next->prev = callback.prev;
    else
        tail_ = callback.prev;
    callback.prev = callback.next = nullptr;
    callback.linked = false;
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
    if (state_ && callback_)
        state_->Remove(*callback_);
    callback_.reset();
    state_.reset();
}

}  // namespace engine::detail
