/*
 * Turns key changes into started, performed and canceled events. Enable gives the input system
 * self_, a shared cell that points back at the action; OnKeyChanged keeps heldCount_, the number
 * of bound key occurrences that are down, and Raise calls the handlers. A handler may disable,
 * dispose or delete the action, so each stop raises epoch_, and Raise returns false if that
 * happened. After false the caller must not touch the action's members.
 */
#include "engine/input/InputAction.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/detail/InputSystem.h"

namespace engine::input {

using detail::InputSystem;

InputAction::InputAction(std::string name, InputActionType type, std::string binding)
    : name_(std::move(name)), type_(type), self_(std::make_shared<InputAction*>(this))
{
    if (!binding.empty())
        AddBinding(std::move(binding));
}

// The cell is emptied first, so a Raise still on the stack learns from its own copy of self_ that
// the action is gone. No canceled event is raised.
InputAction::~InputAction()
{
    *self_ = nullptr;
    StopWatching();
}

void InputAction::AddBinding(std::string path)
{
    if (disposed_) {
        Log::Error("Input action '" + name_ + "' is disposed; binding '" + path + "' not added.");
        return;
    }
    if (auto key = KeyFromControlPath(path)) {
        keys_.push_back(*key);
        // A key bound while enabled counts as held when it is down already.
        if (enabled_ && InputSystem::Current().IsDown(*key))
            ++heldCount_;
    } else {
        Log::Warning("Input action '" + name_ + "': binding '" + path + "' names no keyboard control.");
    }
    // Kept even when the path names no key, so bindings_ can be longer than keys_ and the two do
    // not match by index.
    bindings_.push_back(std::move(path));
}

void InputAction::Enable()
{
    if (disposed_) {
        Log::Error("Input action '" + name_ + "' is disposed and cannot be enabled.");
        return;
    }
    if (enabled_)
        return;
    auto& system = InputSystem::Current();
    system.Watch(self_);
    enabled_ = true;
    inProgress_ = false;
    // Keys already down are counted, but inProgress_ stays false. With one key held, the count
    // starts at 1, and its release takes it to 0 without raising canceled.
    heldCount_ = static_cast<int>(std::count_if(keys_.begin(), keys_.end(), [&](Key k) { return system.IsDown(k); }));
    phase_ = InputActionPhase::Waiting;
}

void InputAction::Disable()
{
    if (!enabled_)
        return;
    StopWatching();
    // Remembered before the reset, which has to come before the event: a canceled handler may call
    // Enable, and its new state must not be wiped afterwards.
    const bool wasInProgress = inProgress_ && type_ != InputActionType::PassThrough;
    inProgress_ = false;
    heldCount_ = 0;
    phase_ = InputActionPhase::Disabled;
    if (wasInProgress && InputSystem::Find()) {
        auto& engine = Engine::Current();
        // Reports the first bound key, which need not be the one held. heldCount_ is already 0, so
        // the handlers read the value 0.
        Raise(canceled_, InputActionPhase::Canceled, keys_.empty() ? Key::Escape : keys_.front(), false,
            engine.UnscaledTime());
        // The canceled handlers may have enabled the action again; its phase is theirs then.
    }
}

// Final, as Enable and AddBinding refuse a disposed action. Unlike Disable it raises no canceled
// event, even for an action in progress.
void InputAction::Dispose()
{
    if (disposed_)
        return;
    disposed_ = true;
    StopWatching();
    inProgress_ = false;
    heldCount_ = 0;
    phase_ = InputActionPhase::Disabled;
    started_.Clear();
    performed_.Clear();
    canceled_.Clear();
}

void InputAction::StopWatching()
{
    // Makes a Raise under way stop calling further handlers, even if the action is enabled again
    // at once.
    ++epoch_;
    enabled_ = false;
    if (auto* system = InputSystem::Find())
        system->Unwatch(self_);
}

// Stops the action without calling Unwatch on the input system and without a canceled event.
void InputAction::Detach()
{
    ++epoch_;
    enabled_ = false;
    inProgress_ = false;
    heldCount_ = 0;
    phase_ = InputActionPhase::Disabled;
}

InputActionPhase InputAction::Phase() const { return phase_; }

bool InputAction::WasPerformedThisFrame() const
{
    // Disabling the action hides a performed event of the same frame.
    return enabled_ && Engine::HasCurrent() && performedFrame_ == Engine::Current().FrameCount();
}

bool InputAction::Binds(Key key) const { return std::find(keys_.begin(), keys_.end(), key) != keys_.end(); }

bool InputAction::Raise(ActionEvent& event, InputActionPhase phase, Key key, bool down, double time)
{
    // Local copies, because a handler may delete the action; from then on only these may be read.
    const std::shared_ptr<InputAction*> self = self_;
    const std::uint64_t epoch = epoch_;
    phase_ = phase;
    CallbackContext context;
    context.action = this;
    context.pressed = down;
    context.value = heldCount_ > 0 ? 1.0f : 0.0f;
    context.control = key;
    context.phase = phase;
    context.time = time;
    auto listening = [&self, epoch] { return *self != nullptr && (*self)->epoch_ == epoch; };
    event.InvokeWhile(listening, context);
    return listening();
}

void InputAction::OnKeyChanged(Key key, bool down, double time)
{
    // Each bound occurrence of the key counts, so binding a key twice needs it released once.
    const int bound = static_cast<int>(std::count(keys_.begin(), keys_.end(), key));
    if (bound == 0)
        return;
    const int before = heldCount_;
    // A key bound twice takes the count from 0 to 2 and back to 0. The lower limit covers the
    // release of a key whose press was not counted.
    heldCount_ = down ? heldCount_ + bound : std::max(0, heldCount_ - bound);
    // Raises performed for each press and each release, with no started or canceled.
    if (type_ == InputActionType::PassThrough) {
        performedFrame_ = Engine::Current().FrameCount();
        Raise(performed_, InputActionPhase::Performed, key, down, time);
        return;
    }
    // Only the first key down and the last one up raise events. Pressing A and then B counts 1, 2
    // and raises started and performed at A; releasing both counts 1, 0 and raises canceled at the
    // last.
    if (before == 0 && heldCount_ > 0) {
        inProgress_ = true;
        performedFrame_ = Engine::Current().FrameCount();
        if (!Raise(started_, InputActionPhase::Started, key, down, time))
            return;
        if (!Raise(performed_, InputActionPhase::Performed, key, down, time))
            return;
    } else if (before > 0 && heldCount_ == 0 && inProgress_) {
        inProgress_ = false;
        if (!Raise(canceled_, InputActionPhase::Canceled, key, down, time))
            return;
        // Reached only if the canceled handlers left the action running; otherwise this would
        // overwrite a newer phase or write to a deleted action.
        phase_ = InputActionPhase::Waiting;
    }
}

} // namespace engine::input
