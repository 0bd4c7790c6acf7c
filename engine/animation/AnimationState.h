#pragma once
// The playback of one clip: its time, speed and whether it has finished. Players hand it out from
// Play; callers read it, move it (SetNormalizedTime) or wait for it.
#include <memory>

#include "engine/animation/AnimationClip.h"

namespace engine::animation {

class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<AnimationClip> clip) : clip_(std::move(clip)) { }

    const std::shared_ptr<AnimationClip>& Clip() const { return clip_; }
    float Length() const { return clip_->Length(); }
    float Time() const { return time_; }
    void SetTime(float seconds) { time_ = seconds > 0 ? seconds : 0; }
    // 0 at the start, 1 at the end of one pass; a clip of no length counts as at its end.
    float NormalizedTime() const { return Length() > 0 ? time_ / Length() : 1; }
    void SetNormalizedTime(float t) { SetTime(t * Length()); }
    // A clip that does not loop has finished once it reached its end; a stopped state has too.
    bool IsFinished() const { return stopped_ || (!clip_->IsLooping() && time_ >= Length()); }
    bool IsStopped() const { return stopped_; }

    float speed = 1;

private:
    friend class ClipPlayback;

    std::shared_ptr<AnimationClip> clip_;
    float time_ = 0;
    bool stopped_ = false;
};

using AnimationStatePtr = std::shared_ptr<AnimationState>;

} // namespace engine::animation
