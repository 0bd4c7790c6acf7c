#pragma once
// A boolean attribute as whether a button is interactable.
#include "ScriptsGameCore/Components/ComponentAttributeSetter.h"
#include "engine/ui/Button.h"

namespace GameCore {

class ButtonAttributeSetter : public ComponentAttributeSetter<engine::ui::Button> {
public:
    using ComponentAttributeSetter::Set;

    void Set(bool value) override
    {
        if (auto* button = boundComponent.Get())
            button->SetInteractable(value);
    }
};

} // namespace GameCore
