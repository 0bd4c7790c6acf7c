/*
 * Implements a behaviour's enabled flag and the registration of its disable and deactivate
 * callbacks, where an empty callback gives an empty Connection.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/detail/World.h"

namespace engine {

Behaviour::Behaviour() { isBehaviour_ = true; }

void Behaviour::SetEnabled(bool enabled)
{
    if (enabled_ == enabled || IsDestroyed())
        return;
    enabled_ = enabled;
    // Outside a scene only the flag is stored, so a template can be changed without a running
    // engine.
    if (gameObject_ && gameObject_->GetScene())
        Engine::Current().GetWorld().SyncComponent(*this);
}

Connection Behaviour::OnDisabled(std::function<void()> callback)
{
    if (!callback)
        return {};
    return disabledCallbacks_->Add(disabledCallbacks_, std::move(callback));
}

Connection Behaviour::OnDeactivated(std::function<void()> callback)
{
    if (!callback)
        return {};
    return deactivatedCallbacks_->Add(deactivatedCallbacks_, std::move(callback));
}

} // namespace engine
