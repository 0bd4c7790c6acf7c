/*
 * Looks up one deployment setting and turns an unset one into a ConfigError, while a set but empty
 * one is returned as it is.
 */
#include "ScriptsGameCore/Common/ConfigError.h"

#include <optional>
#include <utility>

#include "engine/core/DeploymentSettings.h"

namespace GameCore {

std::string RequireSetting(std::string_view key)
{
    std::optional<std::string> value = engine::DeploymentSettings::Get(std::string(key));
    if (!value) {
        throw ConfigError("Deployment setting \"" + std::string(key) + "\" is not set");
    }
    return std::move(*value);
}

} // namespace GameCore
