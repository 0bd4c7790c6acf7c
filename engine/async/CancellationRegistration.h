#pragma once
// A callback that runs when a token is cancelled, for as long as the registration lives. Destroying
// (or resetting) it guarantees the callback is never called afterwards, even when the cancellation is
// already under way and other callbacks are running. A token that is already cancelled runs the
// callback at once, inside the constructor; a token that cannot be cancelled registers nothing.
#include <functional>

#include "engine/async/CancellationToken.h"
#include "engine/async/detail/SignalState.h"

namespace engine {

class [[nodiscard]] CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(const CancellationToken& token, std::function<void()> callback);
    CancellationRegistration(CancellationRegistration&&) noexcept = default;
    CancellationRegistration& operator=(CancellationRegistration&&) noexcept = default;

    void Reset() { registration_.Reset(); }
    // True while the callback is waiting for a cancellation.
    bool IsRegistered() const { return registration_.IsRegistered(); }

private:
    detail::SignalRegistration registration_;
};

} // namespace engine
