#pragma once
// A boolean attribute handed to a state toggle on every write.
#include "ScriptsGameCore/Components/ComponentAttributeSetter.h"
#include "ScriptsGameCore/Components/StateToggle.h"

namespace GameCore {

class StateToggleAttributeSetter : public ComponentAttributeSetter<StateToggle> {
public:
    using ComponentAttributeSetter::Set;

    void Set(bool value) override
    {
        if (auto* toggle = boundComponent.Get())
            toggle->SetState(value);
    }
};

} // namespace GameCore
