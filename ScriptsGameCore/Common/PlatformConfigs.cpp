/*
 * Answers whether this is a desktop build by taking the build's choice and letting a deployment
 * setting replace it.
 */
#include "ScriptsGameCore/Common/PlatformConfigs.h"

#include <string>

#include "ScriptsGameCore/Common/ConfigError.h"
#include "engine/core/DeploymentSettings.h"

#ifndef GC_STANDALONE_PLATFORM
#error "GC_STANDALONE_PLATFORM must be defined by the build (1 for desktop builds, 0 for phone builds)"
#endif

namespace GameCore {
namespace {

bool Decide()
{
    constexpr bool kBuildChoice = GC_STANDALONE_PLATFORM != 0;
    const std::string value = engine::DeploymentSettings::GetOr("standalone_platform", "");
    if (value.empty()) {
        return kBuildChoice;
    }
    if (value == "true") {
        return true;
    }
    if (value == "false") {
        return false;
    }
    throw ConfigError("Deployment setting \"standalone_platform\" must be \"true\", \"false\" or empty");
}

} // namespace

bool PlatformConfigs::IsStandalonePlatform()
{
    // A function-local static is initialised once, even when first calls run at the same time. If
    // Decide throws, nothing is stored and the next call decides again.
    static const bool decided = Decide();
    return decided;
}

} // namespace GameCore
