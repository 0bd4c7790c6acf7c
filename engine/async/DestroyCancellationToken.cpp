/*
 * Forwards to the current engine's scheduler, which keeps one source per component.
 */
#include "engine/async/DestroyCancellationToken.h"

#include "engine/async/Scheduler.h"

namespace engine {

CancellationToken GetDestroyCancellationToken(Component& component)
{
    return Scheduler::Current().DestroyToken(component);
}

} // namespace engine
