/*
 * Holds the size data of one bundle and works out how many bytes are still to be downloaded for
 * it.
 */
#include "engine/content/AssetBundleRequestOptions.h"

#include "engine/content/ContentPaths.h"
#include "engine/content/ResourceLocation.h"

namespace engine::content {

AssetBundleRequestOptions::AssetBundleRequestOptions(
    std::string bundleName, std::string hash, std::uint32_t crc, std::int64_t bundleSize)
    : bundleName_(std::move(bundleName)), hash_(std::move(hash)), crc_(crc), bundleSize_(bundleSize)
{
}

std::int64_t AssetBundleRequestOptions::ComputeSize(const ResourceLocation& location, const SizeQuery& query) const
{
    const std::string id
        = query.transformInternalId ? query.transformInternalId(location) : std::string(location.InternalId());
    if (!IsRemoteUrl(id)) {
        return 0;
    }
    // Without an isCached callback a remote bundle counts as not cached, so one of 5000 bytes adds
    // the full 5000.
    if (query.isCached && query.isCached(bundleName_, hash_)) {
        return 0;
    }
    return bundleSize_;
}

} // namespace engine::content
