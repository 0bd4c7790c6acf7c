/*
 * Resolves dotted paths to localization variables inside nested groups and remembers each success
 * together with references to the group assets it passed through. The typed setters find their
 * variable through GetVariable, so they share its cache and its warning. A cached entry is guarded
 * twice: a lookup checks that its assets are still loaded, and a change event from any of them
 * empties the whole cache. The cache, the set of watched groups and their connections belong
 * together, so ClearCache drops all three at once.
 */
#include "ScriptsGameCore/UI/VariableGroupHandle.h"

#include <string_view>

#include "engine/core/Log.h"
#include "engine/localization/IVariable.h"
#include "engine/localization/Variables.h"
#include "engine/localization/VariablesGroupAsset.h"

namespace GameCore {
namespace {

using engine::localization::IVariable;
using engine::localization::IVariableGroup;
using engine::localization::NestedVariablesGroup;
using engine::localization::VariablesGroupAsset;

// The parts are views into `path`, so the string behind it must outlive them. There is at least
// one part even for an empty path, which is why the caller may use front() unchecked; "a..b" gives
// "a", an empty part and "b".
std::vector<std::string_view> SplitPath(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = path.find('.', start);
        parts.push_back(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            return parts;
        start = dot + 1;
    }
}

} // namespace

void VariableGroupHandle::AddGroup(std::string groupName, engine::Ref<VariablesGroupAsset> group)
{
    _topLevelGroups[std::move(groupName)] = std::move(group);
    // A cached path may start at the group just replaced. That group can still be loaded and
    // unchanged, so neither the check at lookup nor its change event would drop the entry.
    ClearCache();
}

VariableGroupHandle::Variable VariableGroupHandle::GetVariable(const std::string& variableName)
{
    if (auto it = _variableCache.find(variableName); it != _variableCache.end()) {
        bool current = true;
        for (const auto& group : it->second.groups)
            current = current && static_cast<bool>(group);
        if (current)
            return it->second.found;
        // A group it passed through was unloaded; its address may come back as another object.
        ClearCache();
    }

    const std::vector<std::string_view> parts = SplitPath(variableName);
    // The part named in the warning: the top-level name, unless a later step fails and puts its
    // own part here.
    std::string_view failing = parts.front();
    auto top = _topLevelGroups.find(std::string(parts.front()));
    if (top != _topLevelGroups.end() && top->second) {
        CachedVariable cached;
        cached.groups.push_back(top->second);
        cached.found.group = top->second.Get();
        bool resolved = true;
        for (std::size_t i = 1; i < parts.size(); ++i) {
            // The group is null when the previous part was a variable that holds no others. If
            // "player" in "global.player.name" is a plain string, the walk stops here and reports
            // "name".
            IVariable* next = cached.found.group ? cached.found.group->TryGetVariable(parts[i]) : nullptr;
            if (!next) {
                failing = parts[i];
                resolved = false;
                break;
            }
            cached.found.variable = next;
            cached.found.group = dynamic_cast<IVariableGroup*>(next);
            // The nested asset is recorded beside the top-level one, because its unloading or
            // change can invalidate the result just as well.
            if (auto* nested = dynamic_cast<NestedVariablesGroup*>(next); nested && nested->Group())
                cached.groups.push_back(nested->Group());
        }
        if (resolved) {
            // Groups are watched only once the whole path has resolved, so a miss leaves no
            // connections behind.
            for (const auto& group : cached.groups)
                Watch(*group);
            Variable found = cached.found;
            _variableCache[variableName] = std::move(cached);
            return found;
        }
    }
    engine::Log::Warning("Variable not found: " + std::string(failing) + " (" + variableName + ")");
    return {};
}

// The dynamic_cast yields null for an unresolved path, for a one-part path that names only a
// group, and for a variable of another kind, so all three end without a write. Only the unresolved
// path logs something.
template<class Kind, class T> void VariableGroupHandle::SetValue(const std::string& variableName, T value)
{
    if (auto* variable = dynamic_cast<Kind*>(GetVariable(variableName).variable))
        variable->SetValue(std::move(value));
}

void VariableGroupHandle::SetVariable(const std::string& variableName, const std::string& value)
{
    SetValue<engine::localization::StringVariable>(variableName, value);
}

// Without this overload a string literal would pick the bool one, since pointer to bool is a
// standard conversion and beats the user-defined one to std::string. The null check is needed
// because std::string cannot be built from a null pointer.
void VariableGroupHandle::SetVariable(const std::string& variableName, const char* value)
{
    SetVariable(variableName, std::string(value ? value : ""));
}

void VariableGroupHandle::SetVariable(const std::string& variableName, std::int32_t value)
{
    SetValue<engine::localization::IntVariable>(variableName, value);
}

void VariableGroupHandle::SetVariable(const std::string& variableName, float value)
{
    SetValue<engine::localization::FloatVariable>(variableName, value);
}

void VariableGroupHandle::SetVariable(const std::string& variableName, bool value)
{
    SetValue<engine::localization::BoolVariable>(variableName, value);
}

// A change of a group may free a variable the cache points at; emptying the cache on any change
// of a group it passed through is cheap, as such changes are rare next to lookups.
void VariableGroupHandle::Watch(VariablesGroupAsset& group)
{
    // Several cached paths can share a group, such as "global.a" and "global.b"; the set keeps it
    // to one connection.
    if (!_watched.insert(&group).second)
        return;
    _watchConnections.push_back(group.Changed().Connect([this] { ClearCache(); }));
}

void VariableGroupHandle::ClearCache()
{
    _variableCache.clear();
    // Must be emptied along with the connections: a group left in the set would be taken as
    // connected by Watch, and its later changes would go unnoticed.
    _watched.clear();
    // Dropped last: this may run inside one of these connections' handlers, which the event keeps
    // alive while it calls them.
    std::vector<engine::Connection> connections = std::move(_watchConnections);
    _watchConnections.clear();
}

} // namespace GameCore
