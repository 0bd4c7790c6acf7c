/*
 * Reads the packaged bundle list as text and converts its JSON into an AppBundleList.
 */
#include "Scripts/Common/AppBundleList.h"

#include "engine/core/Log.h"
#include "engine/sdk/PackagedFiles.h"

namespace GameCore {

AppBundleList AppBundleList::LoadBuiltInBundleList()
{
    engine::Log::Info("[PATCH] Load built-in bundle list " + std::string(kFileName));
    return Parse(engine::sdk::PackagedFiles::ReadAllText(kFileName));
}

AppBundleList AppBundleList::Parse(std::string_view text)
{
    // Reading happens before this block, so a failed read reaches the caller unchanged, while JSON
    // errors become AppBundleListError.
    try {
        return engine::json::FromJsonValue<AppBundleList>(engine::json::Parse(text));
    } catch (const engine::json::JsonError& error) {
        throw AppBundleListError("The bundle list \"" + std::string(kFileName) + "\" is invalid: " + error.what());
    }
}

} // namespace GameCore
