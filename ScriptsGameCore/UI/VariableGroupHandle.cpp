#include "ScriptsGameCore/UI/VariableGroupHandle.h"

#include <stdexcept>

namespace GameCore {

// TODO(views): resolution over engine/localization's variable groups.
void VariableGroupHandle::AddGroup(std::string groupName, engine::Ref<engine::localization::VariablesGroupAsset> group)
{
    _topLevelGroups[std::move(groupName)] = std::move(group);
}

engine::localization::IVariable* VariableGroupHandle::GetVariable(const std::string&)
{
    throw std::logic_error("VariableGroupHandle::GetVariable is not implemented yet");
}

void VariableGroupHandle::SetVariable(const std::string& variableName, const std::string&) { GetVariable(variableName); }
void VariableGroupHandle::SetVariable(const std::string& variableName, const char*) { GetVariable(variableName); }
void VariableGroupHandle::SetVariable(const std::string& variableName, std::int32_t) { GetVariable(variableName); }
void VariableGroupHandle::SetVariable(const std::string& variableName, float) { GetVariable(variableName); }
void VariableGroupHandle::SetVariable(const std::string& variableName, bool) { GetVariable(variableName); }

bool VariableGroupHandle::IsCurrent(const CachedVariable&) const { return false; }

} // namespace GameCore
