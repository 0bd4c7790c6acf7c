#pragma once
// Plays one clip on a root object: binds the clip's curves to properties once, advances the state,
// and writes the pose, blending from the pose found at the start over a fade. Curves whose object,
// component or property is missing are reported once and skipped. Used by the player components.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimatedProperty.h"
#include "engine/animation/AnimationState.h"
#include "engine/core/GameObject.h"

namespace engine::animation {

class ClipPlayback {
public:
    AnimationStatePtr Start(GameObject& root, std::shared_ptr<AnimationClip> clip, float fadeSeconds);
    void Advance(float dt);
    // Writes the pose of the current time.
    void Apply();
    void Stop();

    const AnimationStatePtr& State() const { return state_; }
    bool IsPlaying() const { return state_ && !state_->IsFinished(); }

private:
    struct Bound {
        AnimatedProperty property;
        const AnimationCurve* curve;
        float from;
    };

    AnimationStatePtr state_;
    std::vector<Bound> bound_;
    float fade_ = 0;
    float fadeElapsed_ = 0;
};

} // namespace engine::animation
