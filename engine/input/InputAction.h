#pragma once
// A named action bound to keyboard controls by path. The owner keeps it (as a member or on the
// heap); destroying it disposes it. While enabled it watches its bindings in the frame's input
// step, after the keyboard state for that step is applied, and raises started / performed /
// canceled by its type (InputActionType.h).
//
// Handlers may enable, disable, dispose or destroy any action, their own included: an action that
// is disabled, disposed or destroyed is never called back after that, not even by the rest of the
// handlers of the event it was raising.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/input/CallbackContext.h"
#include "engine/input/InputActionType.h"
#include "engine/input/Key.h"

namespace engine::input {

namespace detail {
class InputSystem;
}

class InputAction {
public:
    using ActionEvent = Event<const CallbackContext&>;

    explicit InputAction(std::string name, InputActionType type = InputActionType::Button, std::string binding = "");
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;
    ~InputAction();

    // Adds a binding. A path that names no known keyboard control is kept (it is listed by
    // Bindings) but never fires, and a warning is logged. Refused after Dispose.
    void AddBinding(std::string path);
    const std::vector<std::string>& Bindings() const { return bindings_; }

    // Enable needs a running engine; it is refused (error logged) after Dispose. An action enabled
    // while a bound key is already down sees it as held, without a press.
    void Enable();
    // Cancels a started action (canceled is raised) and stops watching.
    void Disable();
    bool Enabled() const { return enabled_; }

    ActionEvent& started() { return started_; }
    ActionEvent& performed() { return performed_; }
    ActionEvent& canceled() { return canceled_; }

    // Disables without raising canceled and drops every handler; idempotent.
    void Dispose();
    bool IsDisposed() const { return disposed_; }

    const std::string& Name() const { return name_; }
    InputActionType Type() const { return type_; }
    InputActionPhase Phase() const;
    // 1 while a bound key is down (as last seen by the action), else 0.
    float ReadValue() const { return heldCount_ > 0 ? 1.0f : 0.0f; }
    bool IsPressed() const { return heldCount_ > 0; }
    // True when a bound key went down in this frame's input step.
    bool WasPerformedThisFrame() const;

private:
    friend class detail::InputSystem;

    // Called by the input step with a change of one key.
    void OnKeyChanged(Key key, bool down, double time);
    // Raises `event`; false when the action stopped listening meanwhile (disabled, disposed or
    // destroyed by a handler), after which nothing of the action may be touched but `self_` copies.
    bool Raise(ActionEvent& event, InputActionPhase phase, Key key, bool down, double time);
    bool Binds(Key key) const;
    void StopWatching();
    // The engine it was enabled in is going: disabled, without events.
    void Detach();

    std::string name_;
    InputActionType type_;
    std::vector<std::string> bindings_;
    std::vector<Key> keys_;
    bool enabled_ = false;
    bool disposed_ = false;
    bool inProgress_ = false;
    // Bumped when the action stops listening, so a raise under way stops calling handlers.
    std::uint64_t epoch_ = 0;
    int heldCount_ = 0;
    int performedFrame_ = -1;
    InputActionPhase phase_ = InputActionPhase::Disabled;
    ActionEvent started_;
    ActionEvent performed_;
    ActionEvent canceled_;
    // Shared with the input system and the raise loops, so neither calls into a destroyed action.
    std::shared_ptr<InputAction*> self_;
};

} // namespace engine::input
