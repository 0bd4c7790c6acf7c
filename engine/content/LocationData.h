#pragma once
// Extra data a location carries beside its ids (the catalog's per-location payload), and the
// size-data interface: data that can tell how many bytes are still missing before the
// location can be loaded. The patch flow sums this over the remote bundles to decide whether
// to ask the player before downloading.
#include <cstdint>
#include <functional>
#include <string>

namespace engine::content {

class ResourceLocation;

class LocationData {
public:
    virtual ~LocationData() = default;
};

// What size data needs from the runtime: the internal-id transform (so that a bundle the
// transform maps into the package counts as present) and the bundle cache.
struct SizeQuery {
    // The location's internal id after the runtime's transform; identity when unset.
    std::function<std::string(const ResourceLocation&)> transformInternalId;
    // Whether the bundle `bundleName` is cached in the version `hash` (32 hex characters).
    std::function<bool(const std::string& bundleName, const std::string& hash)> isCached;
};

class ILocationSizeData {
public:
    virtual ~ILocationSizeData() = default;
    // Bytes still to download before `location` can be loaded; 0 when nothing is missing.
    virtual std::int64_t ComputeSize(const ResourceLocation& location, const SizeQuery& query) const = 0;
};

} // namespace engine::content
