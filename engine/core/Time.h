#pragma once
// The running engine's clock. Tick(dt) sets the unscaled delta to dt and the scaled one to
// dt * TimeScale(); TimeSinceStart/UnscaledTime are their sums. Without an engine every reading is
// zero and the scale is 1.
namespace engine {

class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    // Scaled game time since the engine started ("time").
    static float TimeSinceStart();
    static float UnscaledTime();
    static double RealtimeSinceStartup();
    // Frames begun so far; the first Tick is frame 1.
    static int FrameCount();
    static float TimeScale();
    static void SetTimeScale(float scale);
};

} // namespace engine
