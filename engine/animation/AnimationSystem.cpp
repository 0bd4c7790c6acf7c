/*
 * Keeps a list of plain pointers to the enabled animation components and advances them from a
 * frame hook. It does not own them, so each must call Remove before it is destroyed. Changes made
 * to the list during a pass are arranged so that the running loop stays valid.
 */
#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace engine::animation {

AnimationSystem::AnimationSystem(Engine& engine)
    : engine_(engine)
    , hook_(engine.AddFrameHook(FramePhase::Animation, [this] { Update(Time::DeltaTime(), Time::UnscaledDeltaTime()); }))
{
}

AnimationSystem::~AnimationSystem()
{
    // The hook's callback captures this object and must not outlive it.
    engine_.RemoveFrameHook(hook_);
}

void AnimationSystem::Add(IAnimated& animated)
{
    if (std::find(animated_.begin(), animated_.end(), &animated) == animated_.end())
        animated_.push_back(&animated);
}

void AnimationSystem::Remove(IAnimated& animated)
{
    auto it = std::find(animated_.begin(), animated_.end(), &animated);
    if (it == animated_.end())
        return;
    // Erasing now would shift later entries under the running loop and skip one. The slot is
    // emptied instead and swept after the pass; a component added again meanwhile gets a new slot
    // at the end.
    if (updating_) {
        *it = nullptr;
        removedDuringUpdate_ = true;
        return;
    }
    animated_.erase(it);
}

void AnimationSystem::Update(float deltaTime, float unscaledDeltaTime)
{
    updating_ = true;
    // Index loop: players enabled during the pass are appended and advance from the next frame.
    const std::size_t count = animated_.size();
    for (std::size_t i = 0; i < count; ++i)
        if (IAnimated* a = animated_[i])
            a->AdvanceAnimation(deltaTime, unscaledDeltaTime);
    updating_ = false;
    if (removedDuringUpdate_) {
        std::erase(animated_, nullptr);
        removedDuringUpdate_ = false;
    }
}

} // namespace engine::animation
