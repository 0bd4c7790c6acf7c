#include "ScriptsGameCore/Platform/GameLoadingStep.h"

#include <array>
#include <string>

namespace GameCore {
namespace {

constexpr std::array<const char*, 10> kNames {"awake_init", "init_addressables", "load_game_version",
    "download_game_version", "check_force_update", "update_catalogs", "download_bundles",
    "load_metadata_for_aot_assemblies", "load_all_modules", "reload_catalog"};

} // namespace

const char* ToString(GameLoadingStep step)
{
    const auto index = static_cast<std::size_t>(step);
    if (index < kNames.size())
        return kNames[index];
    thread_local std::string number;
    number = std::to_string(static_cast<int>(step));
    return number.c_str();
}

} // namespace GameCore
