/*
 * Drives a localized text component by changing its string reference: which entry it shows and the
 * variables inserted into it. Each operation first resolves the bound component and does nothing
 * when it is gone. The variable overloads then look the name up in the component's current
 * reference and let the runtime type of the variable found decide how the value is stored.
 * Variables belong to that reference, so one set before the reference is replaced is not carried
 * over by this code.
 */
#include "ScriptsGameCore/Components/LocalizeStringEventAttributeSetter.h"

#include <memory>

#include "ScriptsGameCore/Components/NumberText.h"
#include "ScriptsGameCore/Localization/LocalizedStringRules.h"
#include "ScriptsGameCore/Localization/TimeSpanVariable.h"
#include "ScriptsGameCore/Localization/UnixSecondVariable.h"
#include "engine/localization/Variables.h"

namespace GameCore {

using engine::localization::FloatVariable;
using engine::localization::IntVariable;
using engine::localization::IVariable;
using engine::localization::LocalizedString;
using engine::localization::StringVariable;

namespace {

template<class TVariable> TVariable* FindVariable(LocalizedString& reference, const std::string& name)
{
    // A dynamic_cast of null is null, so a missing name and a variable of another type give the
    // same result.
    return dynamic_cast<TVariable*>(reference.TryGetVariable(name));
}

} // namespace

void LocalizeStringEventAttributeSetter::Set(const std::optional<std::string>& value)
{
    auto* component = boundComponent.Get();
    // Null text leaves the current entry key as it is, while an empty text is still passed on.
    if (!component || !value)
        return;
    LocalizedStringRules::SetEntryKey(*component, *value);
}

void LocalizeStringEventAttributeSetter::Set(const LocalizedString& value)
{
    auto* component = boundComponent.Get();
    if (!component)
        return;
    component->SetStringReference(value);
    component->RefreshString();
}

void LocalizeStringEventAttributeSetter::SetVariable(const std::string& variableName, const std::string& value)
{
    auto* component = boundComponent.Get();
    if (!component)
        return;
    LocalizedString& reference = component->StringReference();
    IVariable* variable = reference.TryGetVariable(variableName);
    if (!variable) {
        // Text for an unknown name creates the variable and refreshes the string; the
        // single-number overloads below skip unknown names instead.
        reference.Add(variableName, std::make_shared<StringVariable>(value));
        component->RefreshString();
        return;
    }
    // A nested localized string takes the text through SetLocalizeString; a variable of any other
    // type keeps its value.
    if (auto* text = dynamic_cast<StringVariable*>(variable))
        text->SetValue(value);
    else if (auto* nested = dynamic_cast<LocalizedString*>(variable))
        SetLocalizeString(*nested, value);
}

void LocalizeStringEventAttributeSetter::SetVariable(const std::string& variableName, std::int32_t value)
{
    auto* component = boundComponent.Get();
    if (!component)
        return;
    IVariable* variable = component->StringReference().TryGetVariable(variableName);
    // The variable's type selects the meaning: 90 is stored as the number in an IntVariable, as
    // formatted text in a StringVariable and as 90 seconds in a TimeSpanVariable. An unknown name
    // fails all three casts.
    if (auto* integer = dynamic_cast<IntVariable*>(variable))
        integer->SetValue(value);
    else if (auto* text = dynamic_cast<StringVariable*>(variable))
        text->SetValue(NumberText::FormatInteger(value));
    else if (auto* duration = dynamic_cast<TimeSpanVariable*>(variable))
        duration->SetSeconds(value);
}

void LocalizeStringEventAttributeSetter::SetVariable(const std::string& variableName, std::int64_t value)
{
    if (auto* component = boundComponent.Get()) {
        // A 64-bit value reaches only a UnixSecondVariable, so a caller must pass a 32-bit integer
        // to change an IntVariable.
        if (auto* time = FindVariable<UnixSecondVariable>(component->StringReference(), variableName))
            time->SetSeconds(value);
    }
}

void LocalizeStringEventAttributeSetter::SetVariable(const std::string& variableName, float value)
{
    if (auto* component = boundComponent.Get()) {
        if (auto* number = FindVariable<FloatVariable>(component->StringReference(), variableName))
            number->SetValue(value);
    }
}

void LocalizeStringEventAttributeSetter::SetVariable(const std::vector<engine::Value>& variables)
{
    if (auto* component = boundComponent.Get())
        LocalizedStringRules::SetVariables(component->StringReference(), variables);
}

void LocalizeStringEventAttributeSetter::SetLocalizeString(LocalizedString& stringReference, const std::string& value)
{
    LocalizedStringRules::SetLocalizeString(stringReference, value);
}

} // namespace GameCore
