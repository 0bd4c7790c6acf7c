/*
 * Plays the component's single clip through a ClipPlayback, with no fade. Play, whether called
 * from Start or by other code, restarts the clip and writes its first pose at once; the animation
 * system advances it afterwards while the component is enabled.
 */
#include "engine/animation/LegacyAnimation.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace engine::animation {

bool LegacyAnimation::Play()
{
    if (!clip)
        return false;
    // The clip is passed as a copy of the shared pointer, so the field keeps it for the next Play.
    playback_.Start(*GetGameObject(), clip, 0);
    playback_.Apply();
    return true;
}

void LegacyAnimation::Stop()
{
    playback_.Stop();
}

void LegacyAnimation::OnEnable()
{
    Engine::Current().Service<AnimationSystem>().Add(*this);
}

void LegacyAnimation::Start()
{
    // Play's result is ignored: having no clip is not an error here.
    if (playAutomatically)
        Play();
}

void LegacyAnimation::OnDisable()
{
    if (auto* system = Engine::Current().FindService<AnimationSystem>())
        system->Remove(*this);
}

void LegacyAnimation::AdvanceAnimation(float deltaTime, float)
{
    if (!playback_.IsPlaying())
        return;
    playback_.Advance(deltaTime);
    playback_.Apply();
}

} // namespace engine::animation

GC_REGISTER_COMPONENT(engine::animation::LegacyAnimation)
