#include "engine/input/detail/InputSystem.h"

#include <algorithm>

#include "engine/input/InputAction.h"

namespace engine::input::detail {

InputSystem::InputSystem(Engine& engine) : engine_(engine)
{
    hook_ = engine_.AddFrameHook(FramePhase::Input, [this] { Step(); });
}

InputSystem::~InputSystem()
{
    engine_.RemoveFrameHook(hook_);
    // Actions outliving their engine stop listening, so a later engine can enable them anew.
    for (const auto& slot : watching_)
        if (InputAction* action = *slot)
            action->Detach();
}

InputSystem& InputSystem::Current() { return Engine::Current().Service<InputSystem>(); }

InputSystem* InputSystem::Find()
{
    return Engine::HasCurrent() ? Engine::Current().FindService<InputSystem>() : nullptr;
}

void InputSystem::Queue(Key key, bool down, int afterSteps)
{
    if (Index(key) >= keys_.size())
        return;
    queue_.push_back({key, down, std::max(afterSteps, 0)});
}

bool InputSystem::WentDownThisFrame(Key key) const { return keys_[Index(key)].downFrame == engine_.FrameCount(); }

bool InputSystem::WentUpThisFrame(Key key) const { return keys_[Index(key)].upFrame == engine_.FrameCount(); }

void InputSystem::Watch(const std::shared_ptr<InputAction*>& slot)
{
    if (std::find(watching_.begin(), watching_.end(), slot) == watching_.end())
        watching_.push_back(slot);
}

void InputSystem::Unwatch(const std::shared_ptr<InputAction*>& slot) { std::erase(watching_, slot); }

void InputSystem::Step()
{
    // Changes queued by handlers during this step wait for the next one.
    std::vector<Change> pending;
    pending.swap(queue_);
    std::vector<Change> later;
    std::array<bool, kKeyCount> changed {};
    for (auto& change : pending) {
        // One change per key and step: a tap injected whole between two frames is still seen
        // down for a frame, and a key's changes keep their order.
        if (change.afterSteps > 0 || changed[Index(change.key)]) {
            if (change.afterSteps > 0)
                --change.afterSteps;
            later.push_back(change);
            continue;
        }
        changed[Index(change.key)] = true;
        Apply(change.key, change.down);
    }
    later.insert(later.end(), queue_.begin(), queue_.end());
    queue_ = std::move(later);
}

void InputSystem::Apply(Key key, bool down)
{
    KeyState& state = keys_[Index(key)];
    if (state.down == down)
        return;
    state.down = down;
    (down ? state.downFrame : state.upFrame) = engine_.FrameCount();
    const double time = engine_.UnscaledTime();
    // A copy: handlers enable, disable and destroy actions.
    auto snapshot = watching_;
    for (const auto& slot : snapshot) {
        InputAction* action = *slot;
        if (action && action->Enabled())
            action->OnKeyChanged(key, down, time);
    }
}

} // namespace engine::input::detail
