#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"

namespace engine::localization {
class IVariable;
class VariablesGroupAsset;
} // namespace engine::localization

namespace GameCore {

// The UI manager's shared smart-string variable groups, one per manager and handed to every view
// it creates. A path names a top-level group and then variables inside nested groups, joined by
// '.': "global.player.name". Resolved paths are cached; an entry is dropped when its top-level
// group is replaced or any group it passed through is unloaded, so the cache never answers with a
// variable of a group that is gone.
class VariableGroupHandle {
public:
    // Stores or replaces the group under the name.
    void AddGroup(std::string groupName, engine::Ref<engine::localization::VariablesGroupAsset> group);

    // The variable at the path; for a one-part path the group itself (a group is a variable too).
    // None, with the warning "Variable not found: <failing part> (<path>)", when it does not resolve.
    engine::localization::IVariable* GetVariable(const std::string& variableName);

    // Sets a string, integer, float or boolean variable of the matching kind, which refreshes every
    // smart string that uses it; a variable of another kind is left alone.
    void SetVariable(const std::string& variableName, const std::string& value);
    void SetVariable(const std::string& variableName, const char* value);
    void SetVariable(const std::string& variableName, std::int32_t value);
    void SetVariable(const std::string& variableName, float value);
    void SetVariable(const std::string& variableName, bool value);

private:
    struct CachedVariable {
        engine::localization::IVariable* variable = nullptr;
        std::string topLevelName;
        // Every group asset the resolution passed through, the top-level one first.
        std::vector<engine::Ref<engine::localization::VariablesGroupAsset>> groups;
    };

    bool IsCurrent(const CachedVariable& cached) const;

    std::unordered_map<std::string, engine::Ref<engine::localization::VariablesGroupAsset>> _topLevelGroups;
    std::unordered_map<std::string, CachedVariable> _variableCache;
};

} // namespace GameCore
