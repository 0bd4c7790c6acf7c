#pragma once
// A boolean attribute as a toggle's state; the toggle's listeners are not told, the view set it.
#include "ScriptsGameCore/Components/ComponentAttributeSetter.h"
#include "engine/ui/Toggle.h"

namespace GameCore {

class ToggleAttributeSetter : public ComponentAttributeSetter<engine::ui::Toggle> {
public:
    using ComponentAttributeSetter::Set;

    void Set(bool value) override
    {
        if (auto* toggle = boundComponent.Get())
            toggle->SetIsOnWithoutNotify(value);
    }
};

} // namespace GameCore
