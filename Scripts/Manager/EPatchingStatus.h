#pragma once
#include <cstdint>

namespace GameCore {

// Where the start-up patch flow stands; the patch screen shows one status text per value.
enum class EPatchingStatus : std::int32_t {
    Initializing = 0,
    UpdatingCatalogs = 1,
    UpdatingBundles = 2,
    Completed = 3
};

// "Initializing", "UpdatingCatalogs", "UpdatingBundles", "Completed"; "Unknown" for any other value.
const char* EPatchingStatusName(EPatchingStatus status);

} // namespace GameCore
