/*
 * Registers the built-in variable kinds as records and resolves dotted paths through nested
 * groups. A nested group takes its variables from the referenced asset or from its inline list,
 * and path lookup goes through the same TryGetVariable at each level, so both sources behave
 * alike.
 */
#include "engine/localization/Variables.h"

#include "engine/core/Component.h"
#include "engine/localization/VariablesGroupAsset.h"

namespace engine::localization {

// "value" is the key in authored records, so renaming it would stop existing content from loading
// its values.
void StringVariable::RegisterFields(RecordFields<StringVariable>& t) { t.Field("value", &StringVariable::value_); }
void IntVariable::RegisterFields(RecordFields<IntVariable>& t) { t.Field("value", &IntVariable::value_); }
void FloatVariable::RegisterFields(RecordFields<FloatVariable>& t) { t.Field("value", &FloatVariable::value_); }
void BoolVariable::RegisterFields(RecordFields<BoolVariable>& t) { t.Field("value", &BoolVariable::value_); }

NestedVariablesGroup::NestedVariablesGroup(Ref<VariablesGroupAsset> group) : group_(std::move(group)) { }

void NestedVariablesGroup::SetGroup(Ref<VariablesGroupAsset> group)
{
    // Setting the same group again raises nothing, so listeners are not refreshed needlessly.
    if (group == group_)
        return;
    group_ = std::move(group);
    changed_.Invoke(*this);
}

IVariable* NestedVariablesGroup::TryGetVariable(std::string_view name) const
{
    // Once the asset resolves, the inline list is not consulted, even for a name the asset lacks.
    if (VariablesGroupAsset* group = group_.Get())
        return group->TryGetVariable(name);
    return inline_.Find(name);
}

engine::Value NestedVariablesGroup::GetSourceValue(std::string_view selector) const
{
    // Walks the path one name at a time; the last variable gives the value with what is left.
    const IVariableGroup* group = this;
    // For "stats.level", the first pass finds "stats" and moves into it with "level" left; the
    // second finds "level", has nothing left and returns its value.
    while (!selector.empty() && group) {
        const std::size_t dot = selector.find('.');
        const std::string_view name = selector.substr(0, dot);
        const std::string_view rest = dot == std::string_view::npos ? std::string_view() : selector.substr(dot + 1);
        IVariable* variable = group->TryGetVariable(name);
        if (!variable)
            return {};
        // A trailing dot also leaves nothing, so "stats." reads the same as "stats".
        if (rest.empty())
            return variable->GetSourceValue({});
        auto* inner = dynamic_cast<const IVariableGroup*>(variable);
        // A variable that is not a group gets the remaining path as its own selector and decides
        // what to do with it; the simple value kinds ignore it.
        if (!inner)
            return variable->GetSourceValue(rest);
        group = inner;
        selector = rest;
    }
    return {};
}

void NestedVariablesGroup::RegisterFields(RecordFields<NestedVariablesGroup>& t)
{
    t.Field("group", &NestedVariablesGroup::group_).Field("variables", &NestedVariablesGroup::inline_);
}

} // namespace engine::localization

GC_REGISTER_RECORD(engine::localization::StringVariable)
GC_REGISTER_RECORD(engine::localization::IntVariable)
GC_REGISTER_RECORD(engine::localization::FloatVariable)
GC_REGISTER_RECORD(engine::localization::BoolVariable)
GC_REGISTER_RECORD(engine::localization::NestedVariablesGroup)
