/*
 * Brackets a scope with EnterRunning and LeaveRunning on the current World, leaving only if
 * entering returned true and an engine still exists.
 */
#include "engine/core/RunningCode.h"

#include "engine/core/Engine.h"
#include "engine/core/detail/World.h"

namespace engine {

RunningCode::RunningCode(Object* owner)
{
    if (owner && Engine::HasCurrent())
        entered_ = Engine::Current().GetWorld().EnterRunning(owner);
}

RunningCode::~RunningCode()
{
    if (entered_ && Engine::HasCurrent())
        Engine::Current().GetWorld().LeaveRunning();
}

} // namespace engine
