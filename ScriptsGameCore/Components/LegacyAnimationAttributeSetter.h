#pragma once
// A boolean attribute on a legacy animation: true plays its default clip, false stops it. No factory
// makes it; an author picks it for a boolean entry.
#include "ScriptsGameCore/Components/ComponentAttributeSetter.h"
#include "engine/animation/LegacyAnimation.h"

namespace GameCore {

class LegacyAnimationAttributeSetter : public ComponentAttributeSetter<engine::animation::LegacyAnimation> {
public:
    using ComponentAttributeSetter::Set;

    void Set(bool value) override
    {
        auto* animation = boundComponent.Get();
        if (!animation)
            return;
        if (value)
            animation->Play();
        else
            animation->Stop();
    }
};

} // namespace GameCore
