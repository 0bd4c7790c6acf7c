#pragma once
// A one-shot signal with a list of callbacks: the common core of cancellation and of completion
// sources. Main thread only.
//
// The guarantees the awaiters build on: Set() calls each callback registered at that moment once, in
// registration order; a callback whose registration is dropped before its turn (even by an earlier
// callback of the same Set) is never called; a registration may be dropped from inside its own
// callback.
#include <functional>
#include <memory>

#include "engine/async/detail/NodeList.h"

namespace engine::detail {

class SignalState {
public:
    struct Callback final : ListNode {
        std::function<void()> fn;
    };

    SignalState() = default;
    SignalState(const SignalState&) = delete;
    SignalState& operator=(const SignalState&) = delete;
    virtual ~SignalState() = default;

    bool IsSet() const { return set_; }
    // False (and nothing is called) when already set.
    bool Set();

    void Add(Callback& callback) { callbacks_.PushBack(callback); }

private:
    bool set_ = false;
    NodeList callbacks_;
};

// Keeps one callback on a signal for as long as it lives. A signal that is already set runs the
// callback at once, inside the constructor, and keeps nothing.
class SignalRegistration {
public:
    SignalRegistration() = default;
    SignalRegistration(std::shared_ptr<SignalState> state, std::function<void()> fn);
    SignalRegistration(SignalRegistration&& other) noexcept = default;
    SignalRegistration& operator=(SignalRegistration&& other) noexcept;
    ~SignalRegistration() { Reset(); }

    void Reset();
    bool IsRegistered() const { return callback_ && callback_->IsLinked(); }

private:
    std::shared_ptr<SignalState> state_;
    std::unique_ptr<SignalState::Callback> callback_;
};

} // namespace engine::detail
