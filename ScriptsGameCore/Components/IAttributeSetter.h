#pragma once
// Shows a value on the one component a setter was made for. An operation a setter does not support
// does nothing. A text value may be null, which some setters treat apart from an empty text.
// Setters are stored with a view's template as type-tagged records (their class and bound component).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/RecordRegistry.h"
#include "engine/core/Value.h"
#include "engine/localization/LocalizedString.h"

namespace GameCore {

class IAttributeSetter : public engine::PolymorphicRecord {
public:
    virtual void Set(const std::optional<std::string>& value) = 0;
    virtual void Set(std::int32_t value) = 0;
    virtual void Set(float value) = 0;
    virtual void Set(bool value) = 0;
    virtual void Set(const engine::localization::LocalizedString& value) = 0;
    virtual void SetVariable(const std::string& variableName, const std::string& value) = 0;
    virtual void SetVariable(const std::string& variableName, std::int32_t value) = 0;
    virtual void SetVariable(const std::string& variableName, std::int64_t value) = 0;
    virtual void SetVariable(const std::string& variableName, float value) = 0;
    // Read as name/value pairs.
    virtual void SetVariable(const std::vector<engine::Value>& variables) = 0;

    // A string literal is text, not the boolean its pointer would convert to.
    void Set(const char* value) { Set(value ? std::optional<std::string>(value) : std::nullopt); }
};

} // namespace GameCore
