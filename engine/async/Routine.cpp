#include "engine/async/Routine.h"

#include <string>

#include "engine/async/Scheduler.h"
#include "engine/async/detail/RootDriver.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

void Routine::Stop()
{
    if (auto state = state_.lock())
        state->Stop();
}

bool Routine::IsRunning() const
{
    auto state = state_.lock();
    return state && !state->IsFinished();
}

namespace {

// Enabled on an active object of a scene; checked this way rather than by IsActiveAndEnabled so that
// a behaviour may start routines in its Awake, before its first OnEnable.
bool CanRunRoutines(Behaviour& owner)
{
    if (owner.IsDestroyed() || !owner.IsEnabled())
        return false;
    Ref<GameObject> object = owner.GetGameObject();
    return object && !object->IsTemplate() && object->ActiveInHierarchy();
}

} // namespace

Routine StartRoutine(Behaviour& owner, Task<void> routine)
{
    Scheduler& scheduler = Scheduler::Current();
    if (!routine.IsValid())
        return {};
    if (!CanRunRoutines(owner)) {
        Ref<GameObject> object = owner.GetGameObject();
        Log::Error("StartRoutine: the " + owner.GetTypeName() + " on '" + (object ? object->GetName() : std::string())
            + "' is destroyed, disabled or on an inactive object, so the routine was not started.");
        return {};
    }
    auto root = scheduler.CreateRoot(detail::MakeRootDriver(std::move(routine)));
    root->owner = &owner;
    root->ownerObject = Ref<Object>(&owner);
    std::weak_ptr<detail::RootState> weak = root;
    auto stop = [weak] {
        if (auto state = weak.lock())
            state->Stop();
    };
    // Disabling the behaviour alone does not stop its routines; deactivating its object does.
    root->connections.push_back(owner.OnDeactivated(stop));
    root->connections.push_back(owner.OnDestroyed(stop));
    scheduler.RunRoot(*root);
    return Routine(weak);
}

void StopAllRoutines(Behaviour& owner)
{
    if (!Engine::HasCurrent())
        return;
    Scheduler::Current().StopRoutines(&owner);
}

} // namespace engine
