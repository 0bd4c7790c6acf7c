/*
 * Maps each patching status to a fixed text; the switch has no default case, so a value outside
 * the enumerators reaches the final "Unknown".
 */
#include "Scripts/Manager/EPatchingStatus.h"

namespace GameCore {

const char* EPatchingStatusName(EPatchingStatus status)
{
    switch (status) {
    case EPatchingStatus::Initializing:
        return "Initializing";
    case EPatchingStatus::UpdatingCatalogs:
        return "UpdatingCatalogs";
    case EPatchingStatus::UpdatingBundles:
        return "UpdatingBundles";
    case EPatchingStatus::Completed:
        return "Completed";
    }
    return "Unknown";
}

} // namespace GameCore
