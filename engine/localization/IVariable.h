#pragma once
// What a smart-string placeholder can show, and the two roles a variable may add: telling when it
// changed, and holding further variables by name ("{player.name}" walks into the group "player").
// Variables are polymorphic records, so they are authored inside documents and configuration
// assets and copied with their owner.
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/RecordRegistry.h"
#include "engine/core/Value.h"

namespace engine::localization {

class IVariable : public PolymorphicRecord {
public:
    // The value the placeholder formats; `selector` is the rest of the placeholder path or "".
    virtual Value GetSourceValue(std::string_view selector) const = 0;
};

class IVariableValueChanged {
public:
    virtual ~IVariableValueChanged() = default;
    virtual Event<IVariable&>& ValueChanged() = 0;
};

class IVariableGroup {
public:
    virtual ~IVariableGroup() = default;
    // The variable of that name; nullptr when there is none.
    virtual IVariable* TryGetVariable(std::string_view name) const = 0;
};

} // namespace engine::localization
