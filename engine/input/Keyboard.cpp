/*
 * Forwards every call to the current engine's input system, which holds the queue and the key
 * states, so this class keeps nothing itself.
 */
#include "engine/input/Keyboard.h"

#include "engine/input/detail/InputSystem.h"

namespace engine::input {

using detail::InputSystem;

void Keyboard::InjectKeyDown(Key key) { InputSystem::Current().Queue(key, true); }

void Keyboard::InjectKeyUp(Key key) { InputSystem::Current().Queue(key, false); }

void Keyboard::Press(Key key)
{
    auto& system = InputSystem::Current();
    system.Queue(key, true);
    // Both changes are queued at once; the 1 holds the release back one step.
    system.Queue(key, false, 1);
}

bool Keyboard::IsPressed(Key key) { return InputSystem::Current().IsDown(key); }

bool Keyboard::WasPressedThisFrame(Key key) { return InputSystem::Current().WentDownThisFrame(key); }

bool Keyboard::WasReleasedThisFrame(Key key) { return InputSystem::Current().WentUpThisFrame(key); }

} // namespace engine::input
