/*
 * Collects the bundles behind a list of locations in one pass, skipping null entries.
 */
#include "engine/content/BundleLocations.h"

#include <unordered_set>

namespace engine::content {

LocationList BundlesOf(const LocationList& locations)
{
    LocationList out;
    // Compares addresses, so two separate location objects for the same bundle would both be kept.
    std::unordered_set<const ResourceLocation*> seen;
    const auto add = [&](const ResourceLocationPtr& location) {
        if (location && seen.insert(location.get()).second) {
            out.push_back(location);
        }
    };
    for (const auto& location : locations) {
        if (!location) {
            continue;
        }
        if (location->ResourceType() == ResourceType::AssetBundle()) {
            add(location);
            continue;
        }
        // Looks one level deep: the dependencies of a dependency are not followed.
        for (const auto& dependency : location->Dependencies()) {
            if (dependency->ResourceType() == ResourceType::AssetBundle()) {
                add(dependency);
            }
        }
    }
    return out;
}

} // namespace engine::content
