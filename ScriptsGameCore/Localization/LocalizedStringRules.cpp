/*
 * Turns plain strings and value lists into changes on localized strings. Keys are split by
 * SplitKey into an optional table and an entry, and both setters for keys build on that split.
 * Variables arrive as a flat list of alternating names and values, and a string value aimed at a
 * nested localized string goes back through the key rule.
 */
#include "ScriptsGameCore/Localization/LocalizedStringRules.h"

#include "ScriptsGameCore/Localization/TimeSpanVariable.h"
#include "ScriptsGameCore/Localization/UnixSecondVariable.h"
#include "engine/localization/Variables.h"

namespace GameCore {

using engine::Value;
using engine::localization::FloatVariable;
using engine::localization::IntVariable;
using engine::localization::IVariable;
using engine::localization::LocalizedString;
using engine::localization::LocalizeStringEvent;
using engine::localization::StringVariable;

namespace {

// One pair's effect on the variable it names; a combination the rule does not list does nothing.
void ApplyPair(IVariable& variable, const Value& value)
{
    // The value's kind must suit the variable's type, with no conversion between kinds. An Int can
    // set a TimeSpanVariable but not a UnixSecondVariable, which takes only Int64.
    switch (value.GetKind()) {
    case Value::Kind::Int:
        if (auto* integer = dynamic_cast<IntVariable*>(&variable))
            integer->SetValue(value.AsInt());
        else if (auto* duration = dynamic_cast<TimeSpanVariable*>(&variable))
            duration->SetSeconds(value.AsInt());
        return;
    case Value::Kind::Int64:
        if (auto* time = dynamic_cast<UnixSecondVariable*>(&variable))
            time->SetSeconds(value.AsInt64());
        return;
    case Value::Kind::Float:
        if (auto* number = dynamic_cast<FloatVariable*>(&variable))
            number->SetValue(value.AsFloat());
        return;
    case Value::Kind::String:
        if (auto* text = dynamic_cast<StringVariable*>(&variable))
            text->SetValue(value.AsString());
        else if (auto* nested = dynamic_cast<LocalizedString*>(&variable))
            LocalizedStringRules::SetLocalizeString(*nested, value.AsString());
        return;
    default:
        return;
    }
}

} // namespace

LocalizedStringRules::EntryKey LocalizedStringRules::SplitKey(std::string_view key)
{
    // Only the first dot splits: "UI.Menu.Title" gives table "UI" and entry "Menu.Title". "Title"
    // gives no table, while ".Title" gives a table that is present but empty.
    const std::size_t dot = key.find('.');
    if (dot == std::string_view::npos)
        return {std::nullopt, std::string(key)};
    return {std::string(key.substr(0, dot)), std::string(key.substr(dot + 1))};
}

void LocalizedStringRules::SetEntryKey(LocalizeStringEvent& component, std::string_view key)
{
    EntryKey split = SplitKey(key);
    if (!split.table) {
        component.SetEntry(std::move(split.entry));
        return;
    }
    // An existing reference is changed in place, and a new LocalizedString is built only when the
    // component has none.
    if (component.HasStringReference()) {
        component.StringReference().SetReference(std::move(*split.table), std::move(split.entry));
        return;
    }
    component.SetStringReference(LocalizedString(std::move(*split.table), std::move(split.entry)));
}

void LocalizedStringRules::SetLocalizeString(LocalizedString& stringReference, std::string_view key)
{
    EntryKey split = SplitKey(key);
    if (!split.table) {
        stringReference.SetTableEntryReference(std::move(split.entry));
        return;
    }
    stringReference.SetReference(std::move(*split.table), std::move(split.entry));
}

void LocalizedStringRules::SetVariables(LocalizedString& stringReference, const std::vector<Value>& variables)
{
    // Testing i + 1 avoids the unsigned underflow that size() - 1 would have on an empty list.
    // With three values, the first two form a pair and the last is ignored.
    for (std::size_t i = 0; i + 1 < variables.size(); i += 2) {
        const Value& name = variables[i];
        const Value& value = variables[i + 1];
        if (name.IsNull() || value.IsNull())
            continue;
        // A name the string does not have is skipped, so no variable is created here.
        if (IVariable* variable = stringReference.TryGetVariable(name.ToString()))
            ApplyPair(*variable, value);
    }
}

} // namespace GameCore
