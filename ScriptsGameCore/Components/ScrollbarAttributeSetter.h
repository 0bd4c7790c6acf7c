/*
 * Clamps a float write to [0, 1] before handing it to the bound scrollbar, so 1.3 arrives as 1;
 * without a bound scrollbar the write is dropped.
 */
#pragma once
// A float attribute as a scrollbar's value.
#include "ScriptsGameCore/Components/ComponentAttributeSetter.h"
#include "ScriptsGameCore/Components/NumberText.h"
#include "engine/ui/Scrollbar.h"

namespace GameCore {

class ScrollbarAttributeSetter : public ComponentAttributeSetter<engine::ui::Scrollbar> {
public:
    using ComponentAttributeSetter::Set;

    void Set(float value) override
    {
        if (auto* scrollbar = boundComponent.Get())
            scrollbar->SetValue(NumberText::Clamp01(value));
    }
};

} // namespace GameCore
