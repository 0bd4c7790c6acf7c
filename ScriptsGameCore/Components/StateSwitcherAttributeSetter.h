#pragma once
// An integer attribute as a state switcher's state; a boolean one as state 1 or 0.
#include "ScriptsGameCore/Components/ComponentAttributeSetter.h"
#include "ScriptsGameCore/Components/StateSwitcher.h"

namespace GameCore {

class StateSwitcherAttributeSetter : public ComponentAttributeSetter<StateSwitcher> {
public:
    using ComponentAttributeSetter::Set;

    void Set(std::int32_t value) override
    {
        if (auto* switcher = boundComponent.Get())
            switcher->SetState(value);
    }
    void Set(bool value) override { Set(static_cast<std::int32_t>(value ? 1 : 0)); }
};

} // namespace GameCore
