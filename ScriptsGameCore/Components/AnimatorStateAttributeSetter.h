#pragma once
// A text attribute naming the state an animator plays: a null text switches the animator off, any
// other text (the empty one too) switches it on and plays that state on layer 0 from its start. No
// factory makes it; an author picks it for a text entry.
#include "ScriptsGameCore/Components/ComponentAttributeSetter.h"
#include "engine/animation/Animator.h"

namespace GameCore {

class AnimatorStateAttributeSetter : public ComponentAttributeSetter<engine::animation::Animator> {
public:
    using ComponentAttributeSetter::Set;

    void Set(const std::optional<std::string>& value) override
    {
        auto* animator = boundComponent.Get();
        if (!animator)
            return;
        if (!value) {
            animator->SetEnabled(false);
            return;
        }
        animator->SetEnabled(true);
        animator->Play(*value, 0, 0);
    }
};

} // namespace GameCore
