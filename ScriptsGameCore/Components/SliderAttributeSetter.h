#pragma once
// A float attribute as a slider's value, clamped to [0, 1] whatever the slider's own range.
#include "ScriptsGameCore/Components/ComponentAttributeSetter.h"
#include "ScriptsGameCore/Components/NumberText.h"
#include "engine/ui/Slider.h"

namespace GameCore {

class SliderAttributeSetter : public ComponentAttributeSetter<engine::ui::Slider> {
public:
    using ComponentAttributeSetter::Set;

    void Set(float value) override
    {
        if (auto* slider = boundComponent.Get())
            slider->SetValue(NumberText::Clamp01(value));
    }
};

} // namespace GameCore
