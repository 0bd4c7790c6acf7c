#pragma once
// A float attribute as the alpha of a canvas group.
#include "ScriptsGameCore/Components/ComponentAttributeSetter.h"
#include "ScriptsGameCore/Components/NumberText.h"
#include "engine/ui/CanvasGroup.h"

namespace GameCore {

class CanvasGroupAttributeSetter : public ComponentAttributeSetter<engine::ui::CanvasGroup> {
public:
    using ComponentAttributeSetter::Set;

    void Set(float value) override
    {
        if (auto* group = boundComponent.Get())
            group->SetAlpha(NumberText::Clamp01(value));
    }
};

} // namespace GameCore
