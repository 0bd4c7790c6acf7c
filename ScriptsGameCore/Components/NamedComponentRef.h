#pragma once
// An authored component that view code fetches by name.
#include <string>
#include <string_view>

#include "ScriptsGameCore/Components/ComponentSelectorAttribute.h"
#include "engine/core/Component.h"
#include "engine/core/RecordRegistry.h"
#include "engine/core/Ref.h"

namespace GameCore {

// True when `name` contains `searchString`, compared ordinally and ignoring case (the list search of
// the authoring tool).
bool NameContainsIgnoringCase(std::string_view name, std::string_view searchString);

struct NamedComponentRef {
    static constexpr ComponentSelectorAttribute componentSelector {EComponentHint::Unknown};

    std::string name;
    engine::Ref<engine::Component> componentRef;

    bool IsMatch(std::string_view searchString) const { return NameContainsIgnoringCase(name, searchString); }

    static void RegisterFields(engine::RecordFields<NamedComponentRef>& table)
    {
        table.Field("name", &NamedComponentRef::name).Field("componentRef", &NamedComponentRef::componentRef);
    }
};

} // namespace GameCore
