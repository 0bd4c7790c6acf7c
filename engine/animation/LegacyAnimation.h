#pragma once
// The simple animation component: one default clip that plays on game time, at start when
// `playAutomatically` is set or whenever Play is called; Stop leaves the pose where it is.
#include <memory>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/ClipPlayback.h"
#include "engine/core/Behaviour.h"

namespace engine::animation {

class LegacyAnimation : public Behaviour, private IAnimated {
public:
    // Plays the default clip from its start; false without one.
    bool Play();
    void Stop();
    bool IsPlaying() const { return playback_.IsPlaying(); }

    std::shared_ptr<AnimationClip> clip;
    bool playAutomatically = true;

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void AdvanceAnimation(float deltaTime, float unscaledDeltaTime) override;

    ClipPlayback playback_;
};

} // namespace engine::animation
