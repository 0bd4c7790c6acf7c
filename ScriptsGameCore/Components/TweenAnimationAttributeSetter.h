#pragma once
// A boolean attribute on an authored tween: true plays it again from its start, false jumps to its end.
#include "ScriptsGameCore/Components/ComponentAttributeSetter.h"
#include "engine/tween/TweenAnimation.h"

namespace GameCore {

class TweenAnimationAttributeSetter : public ComponentAttributeSetter<engine::tween::TweenAnimation> {
public:
    using ComponentAttributeSetter::Set;

    void Set(bool value) override
    {
        auto* animation = boundComponent.Get();
        if (!animation)
            return;
        if (value)
            animation->DORestart();
        else
            animation->DOComplete();
    }
};

} // namespace GameCore
