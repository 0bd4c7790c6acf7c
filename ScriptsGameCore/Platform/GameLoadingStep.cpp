/*
 * Turns a start-up step into its text by indexing a name table.
 */
#include "ScriptsGameCore/Platform/GameLoadingStep.h"

#include <array>

#include "ScriptsGameCore/Platform/EnumNames.h"

namespace GameCore {
namespace {

// Keep the enumerators' order: update_catalogs is 5, so its name must sit at index 5.
constexpr std::array<const char*, 10> kNames {"awake_init", "init_addressables", "load_game_version",
    "download_game_version", "check_force_update", "update_catalogs", "download_bundles",
    "load_metadata_for_aot_assemblies", "load_all_modules", "reload_catalog"};

} // namespace

std::string ToString(GameLoadingStep step) { return detail::EnumName(kNames, step); }

} // namespace GameCore
