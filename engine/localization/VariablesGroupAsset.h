#pragma once
// A persistent group of named variables: a configuration asset ("engine.localization.
// VariablesGroupAsset", fields {"variables": {name: variable record}}) or made in code. Global
// groups are registered with LocalizationSettings::AddGlobalVariablesGroup and read by smart
// strings as "{global.name}". Every localized string that showed a variable of the group listens
// to that variable and to the group's Changed (a variable added or removed), so a change here
// refreshes exactly the texts that use it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ConfigAsset.h"
#include "engine/core/Event.h"
#include "engine/localization/IVariable.h"
#include "engine/localization/VariableList.h"

namespace engine::localization {

class VariablesGroupAsset : public content::ConfigAsset, public IVariableGroup {
public:
    VariablesGroupAsset() = default;

    // Adds or replaces the variable under `name`; raises Changed. A null variable is refused.
    void Add(std::string name, std::shared_ptr<IVariable> variable);
    // False when there was none of that name; raises Changed otherwise.
    bool Remove(std::string_view name);
    IVariable* TryGetVariable(std::string_view name) const override;
    bool Contains(std::string_view name) const { return variables_.Find(name) != nullptr; }

    // Names in the order they were added.
    std::vector<std::string> Names() const;
    const VariableList& Variables() const { return variables_; }
    std::size_t Count() const { return variables_.Size(); }

    // A variable was added, replaced or removed.
    Event<>& Changed() { return changed_; }

    friend void to_json(engine::json::Json& out, const VariablesGroupAsset& asset);
    friend void from_json(const engine::json::Json& in, VariablesGroupAsset& asset);

private:
    VariableList variables_;
    Event<> changed_;
};

} // namespace engine::localization
