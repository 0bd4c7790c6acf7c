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

namespace engine::detail {

class SignalState {
public:
    struct Callback {
        std::function<void()> fn;
        Callback* prev = nullptr;
        Callback* next = nullptr;
        bool linked = false;
    };

    SignalState() = default;
    SignalState(const SignalState&) = delete;
    SignalState& operator=(const SignalState&) = delete;
    virtual ~SignalState();

    bool IsSet() const { return set_; }
    // False (and nothing is called) when already set.
    bool Set();

    void Add(Callback& callback);
    void Remove(Callback& callback);

private:
    bool set_ = false;
    Callback* head_ = nullptr;
    Callback* tail_ = nullptr;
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
    bool IsRegistered() const { return callback_ && callback_->linked; }

private:
    std::shared_ptr<SignalState> state_;
    std::unique_ptr<SignalState::Callback> callback_;
};

}  // namespace engine::detail
