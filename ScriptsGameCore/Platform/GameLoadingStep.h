#pragma once

#include <string>

namespace GameCore {

// The timed steps of the start-up; each is reported as the `step_name` parameter under the value's
// name (ToString).
enum class GameLoadingStep {
    awake_init = 0,
    init_addressables = 1,
    load_game_version = 2,
    download_game_version = 3,
    check_force_update = 4,
    update_catalogs = 5,
    download_bundles = 6,
    load_metadata_for_aot_assemblies = 7,
    load_all_modules = 8,
    reload_catalog = 9,
};

// The value's name; the decimal number for a value outside the list.
std::string ToString(GameLoadingStep step);

} // namespace GameCore
