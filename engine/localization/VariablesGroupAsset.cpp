/*
 * Keeps a group of named variables and tells listeners when its membership changes. Edits from
 * code and loading from JSON both end in the same Changed event, while a new value inside a
 * variable does not raise it; that is left to the variable's own event.
 */
#include "engine/localization/VariablesGroupAsset.h"

#include "engine/localization/LocalizationRecords.h"

namespace engine::localization {

void VariablesGroupAsset::Add(std::string name, std::shared_ptr<IVariable> variable)
{
    // A refused null variable changes nothing, so no event is raised.
    if (variables_.Add(std::move(name), std::move(variable)))
        changed_.Invoke();
}

bool VariablesGroupAsset::Remove(std::string_view name)
{
    if (!variables_.Remove(name))
        return false;
    changed_.Invoke();
    return true;
}

IVariable* VariablesGroupAsset::TryGetVariable(std::string_view name) const { return variables_.Find(name); }

std::vector<std::string> VariablesGroupAsset::Names() const
{
    std::vector<std::string> names;
    names.reserve(variables_.Size());
    for (const auto& item : variables_.Items())
        names.push_back(item.first);
    return names;
}

void to_json(engine::json::Json& out, const VariablesGroupAsset& asset)
{
    out = engine::json::Json::object();
    // The reference writer returns an empty Json for every object, so object references held by
    // variables are not kept in the output.
    out["variables"] = engine::detail::FieldTraits<VariableList>::Write(
        asset.variables_, [](const Object*) { return engine::json::Json(); });
}

void from_json(const engine::json::Json& in, VariablesGroupAsset& asset)
{
    engine::json::detail::RequireObject(in);
    auto it = in.find("variables");
    // Without the key the current variables stay and no event is raised, whereas an explicit null
    // clears them and does raise it.
    if (it == in.end())
        return;
    engine::detail::FieldPlace place(TypeName<VariablesGroupAsset>() + ".variables");
    engine::detail::FieldTraits<VariableList>::Read(asset.variables_, *it, ConfigRefReader());
    // Raised once after the whole list is replaced, so listeners never see a half-loaded group.
    asset.changed_.Invoke();
}

} // namespace engine::localization

GC_REGISTER_CONFIG(engine::localization::VariablesGroupAsset)
