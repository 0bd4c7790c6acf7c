#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Connection.h"
#include "engine/core/Ref.h"

namespace engine::localization {
class IVariable;
class IVariableGroup;
class VariablesGroupAsset;
} // namespace engine::localization

namespace GameCore {

// The UI manager's shared smart-string variable groups, one per manager and handed to every view
// it creates. A path names a top-level group and then variables inside nested groups, joined by
// '.': "global.player.name". Resolved paths are cached. The cache is emptied when a group is
// added or replaced here and when any group asset a cached path passed through changes (a variable
// added, replaced or removed), and an entry whose group asset was unloaded is resolved again, so it
// never answers with a variable of a group that is gone.
class VariableGroupHandle {
public:
    // What a path names: a variable, or, for a one-part path, a top-level group (`group` is set
    // also for a variable that holds variables).
    struct Variable {
        engine::localization::IVariable* variable = nullptr;
        engine::localization::IVariableGroup* group = nullptr;
        explicit operator bool() const { return variable || group; }
    };

    VariableGroupHandle() = default;
    VariableGroupHandle(const VariableGroupHandle&) = delete;
    VariableGroupHandle& operator=(const VariableGroupHandle&) = delete;

    // Stores or replaces the group under the name.
    void AddGroup(std::string groupName, engine::Ref<engine::localization::VariablesGroupAsset> group);

    // None, with the warning "Variable not found: <failing part> (<path>)", when the path does not
    // resolve; misses are not cached, so each one warns.
    Variable GetVariable(const std::string& variableName);

    // Sets a string, integer, float or boolean variable of the matching kind, which refreshes every
    // smart string that uses it; a variable of another kind is left alone.
    void SetVariable(const std::string& variableName, const std::string& value);
    void SetVariable(const std::string& variableName, const char* value);
    void SetVariable(const std::string& variableName, std::int32_t value);
    void SetVariable(const std::string& variableName, float value);
    void SetVariable(const std::string& variableName, bool value);

private:
    struct CachedVariable {
        Variable found;
        // Every group asset the resolution passed through, the top-level one first.
        std::vector<engine::Ref<engine::localization::VariablesGroupAsset>> groups;
    };

    template<class Kind, class T> void SetValue(const std::string& variableName, T value);
    void Watch(engine::localization::VariablesGroupAsset& group);
    void ClearCache();

    std::unordered_map<std::string, engine::Ref<engine::localization::VariablesGroupAsset>> _topLevelGroups;
    std::unordered_map<std::string, CachedVariable> _variableCache;
    std::unordered_set<const engine::localization::VariablesGroupAsset*> _watched;
    std::vector<engine::Connection> _watchConnections;
};

} // namespace GameCore
