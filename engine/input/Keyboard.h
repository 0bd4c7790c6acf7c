#pragma once
// The running engine's keyboard. Nothing reads a real device here: key changes are injected (by
// tests, or by the launcher from its terminal) and queued; the frame's input step applies them in
// the order they came, then the input actions see the new state. Every call needs a running engine.
//
// A key pressed and released before the same input step still counts as pressed that frame (its
// release is applied in the step after), so a short tap is never lost.
#include "engine/input/Key.h"

namespace engine::input {

class Keyboard {
public:
    // Queued; takes effect in the next frame's input step.
    static void InjectKeyDown(Key key);
    static void InjectKeyUp(Key key);
    // A tap: down in the next input step, up in the one after.
    static void Press(Key key);

    static bool IsPressed(Key key);
    // The key went down (up) in this frame's input step; read during the frame, or between frames
    // about the frame that just ended.
    static bool WasPressedThisFrame(Key key);
    static bool WasReleasedThisFrame(Key key);
};

} // namespace engine::input
