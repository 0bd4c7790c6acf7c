#pragma once
// What an input action's handlers are told about the change that raised them.
#include "engine/input/InputActionType.h"
#include "engine/input/Key.h"

namespace engine::input {

class InputAction;

struct CallbackContext {
    // The action raising the event; valid for the duration of the handler call.
    InputAction* action = nullptr;
    // The bound control that changed is down.
    bool pressed = false;
    // 1 while any bound control is down, else 0.
    float value = 0;
    Key control = Key::Escape;
    InputActionPhase phase = InputActionPhase::Waiting;
    // Unscaled engine time of the input step.
    double time = 0;

    float ReadValue() const { return value; }
    bool ReadValueAsButton() const { return value >= 0.5f; }
};

} // namespace engine::input
