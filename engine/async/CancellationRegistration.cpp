/*
 * Ties a callback to the state that a token shares with its sources.
 */
#include "engine/async/CancellationRegistration.h"

#include <utility>

namespace engine {

CancellationRegistration::CancellationRegistration(const CancellationToken& token, std::function<void()> callback)
{
    // Also stops a default token here, whose state_ is null.
    if (!token.CanBeCancelled())
        return;
    registration_ = detail::SignalRegistration(token.state_, std::move(callback));
}

} // namespace engine
