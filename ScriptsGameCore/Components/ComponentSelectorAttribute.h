#pragma once
// The authoring mark on an entry's component reference: the authoring tool offers only components
// that the hint's kind accepts. Each entry record carries one as its static `componentSelector`.
#include "ScriptsGameCore/Components/EComponentHint.h"

namespace GameCore {

struct ComponentSelectorAttribute {
    constexpr explicit ComponentSelectorAttribute(EComponentHint componentHint) : hint(componentHint) { }

    EComponentHint hint;
};

} // namespace GameCore
