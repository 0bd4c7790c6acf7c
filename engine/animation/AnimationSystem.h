#pragma once
// The per-engine driver of the animation components: in the frame's animation phase it advances
// every enabled player by the frame's scaled and unscaled time. Components register while enabled;
// one that leaves during the pass is skipped from then on.
#include <vector>

#include "engine/core/Engine.h"

namespace engine::animation {

class IAnimated {
public:
    virtual void AdvanceAnimation(float deltaTime, float unscaledDeltaTime) = 0;

protected:
    ~IAnimated() = default;
};

class AnimationSystem {
public:
    explicit AnimationSystem(Engine& engine);
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;
    ~AnimationSystem();

    void Add(IAnimated& animated);
    void Remove(IAnimated& animated);
    void Update(float deltaTime, float unscaledDeltaTime);

private:
    Engine& engine_;
    HookId hook_;
    std::vector<IAnimated*> animated_;
    bool updating_ = false;
    bool removedDuringUpdate_ = false;
};

} // namespace engine::animation
