/*
 * Forwards each static reading to the current Engine, looked up anew on every call, and answers
 * with a fixed neutral value when there is none.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {

float Time::DeltaTime() { return Engine::HasCurrent() ? Engine::Current().DeltaTime() : 0.0f; }
float Time::UnscaledDeltaTime() { return Engine::HasCurrent() ? Engine::Current().UnscaledDeltaTime() : 0.0f; }
float Time::TimeSinceStart() { return Engine::HasCurrent() ? Engine::Current().TimeSinceStart() : 0.0f; }
float Time::UnscaledTime() { return Engine::HasCurrent() ? Engine::Current().UnscaledTime() : 0.0f; }
double Time::RealtimeSinceStartup() { return Engine::HasCurrent() ? Engine::Current().RealtimeSinceStartup() : 0.0; }
int Time::FrameCount() { return Engine::HasCurrent() ? Engine::Current().FrameCount() : 0; }
float Time::TimeScale() { return Engine::HasCurrent() ? Engine::Current().TimeScale() : 1.0f; }

void Time::SetTimeScale(float scale)
{
    // Without a current engine the scale is dropped, not remembered: an engine created later
    // doesn't receive it.
    if (Engine::HasCurrent())
        Engine::Current().SetTimeScale(scale);
}

} // namespace engine
