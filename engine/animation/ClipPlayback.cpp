/*
 * Runs one clip on one object: Start resolves curves to properties and records their current
 * values, Advance moves the clock and the fade, and Apply writes the result. Advance writes
 * nothing itself, so it is followed by Apply. The state is shared with callers, who may move its
 * time between the two.
 */
#include "engine/animation/ClipPlayback.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine::animation {

AnimationStatePtr ClipPlayback::Start(GameObject& root, std::shared_ptr<AnimationClip> clip, float fadeSeconds)
{
    // Marks the previous state as stopped, so whoever waits on it sees it as finished. The
    // bindings are cleared before the state is replaced because they point into curves of the clip
    // it holds.
    Stop();
    bound_.clear();
    state_ = std::make_shared<AnimationState>(std::move(clip));
    fade_ = std::isfinite(fadeSeconds) && fadeSeconds > 0 ? fadeSeconds : 0;
    fadeElapsed_ = 0;
    for (const auto& binding : state_->Clip()->Curves()) {
        std::string whyNot;
        AnimatedProperty property = AnimatedProperty::Resolve(root, binding, whyNot);
        if (!property.IsValid()) {
            Log::Warning("Animation clip '" + state_->Clip()->GetName() + "' on " + root.GetName() + ": " + whyNot);
            continue;
        }
        float from = property.Get();
        bound_.push_back({std::move(property), &binding.curve, from});
    }
    return state_;
}

void ClipPlayback::Advance(float dt)
{
    if (!state_ || state_->stopped_)
        return;
    // The fade runs on dt alone; the state's speed does not affect it.
    if (fade_ > 0)
        fadeElapsed_ += dt;
    float length = state_->Length();
    float time = state_->time_ + dt * state_->speed;
    // Wraps and keeps the remainder: 2.1 on a 2 second loop becomes 0.1. A zero length is excluded
    // because fmod would give NaN.
    if (state_->Clip()->IsLooping() && length > 0)
        time = std::fmod(time, length);
    state_->time_ = std::max(0.0f, time);
}

void ClipPlayback::Apply()
{
    if (!state_ || state_->stopped_)
        return;
    float time = std::min(state_->time_, state_->Length());
    // With a fade of 0.5 and 0.125 elapsed the weight is 0.25, so a property going from 0 to 1 is
    // written as 0.25.
    float weight = fade_ > 0 ? std::min(1.0f, fadeElapsed_ / fade_) : 1.0f;
    for (const auto& b : bound_) {
        float value = b.curve->Evaluate(time);
        b.property.Set(weight < 1 ? b.from + (value - b.from) * weight : value);
    }
}

void ClipPlayback::Stop()
{
    if (state_)
        state_->stopped_ = true;
}

} // namespace engine::animation
