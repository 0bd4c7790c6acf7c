#pragma once
// Text attributes on a localized text: a text value is an entry key (the entry-key rule of
// LocalizedStringRules), a localized string replaces the text's reference, and variables reach
// the smart string's variables by name or as name/value pairs. Integers, floats and flags given as
// the text itself do nothing. A null key changes nothing.
#include "ScriptsGameCore/Components/ComponentAttributeSetter.h"
#include "engine/localization/LocalizeStringEvent.h"

namespace GameCore {

class LocalizeStringEventAttributeSetter : public ComponentAttributeSetter<engine::localization::LocalizeStringEvent> {
public:
    using ComponentAttributeSetter::Set;
    using ComponentAttributeSetter::SetVariable;

    void Set(const std::optional<std::string>& value) override;
    void Set(const engine::localization::LocalizedString& value) override;
    // A string variable takes the value, a nested localized string is pointed at the entry it
    // names; a name the string does not hold gets a new string variable and a refresh.
    void SetVariable(const std::string& variableName, const std::string& value) override;
    // An integer variable takes it, a string variable its decimal text, a duration its seconds.
    void SetVariable(const std::string& variableName, std::int32_t value) override;
    // A Unix time takes it whole.
    void SetVariable(const std::string& variableName, std::int64_t value) override;
    void SetVariable(const std::string& variableName, float value) override;
    void SetVariable(const std::vector<engine::Value>& variables) override;

    static void SetLocalizeString(engine::localization::LocalizedString& stringReference, const std::string& value);
};

} // namespace GameCore
