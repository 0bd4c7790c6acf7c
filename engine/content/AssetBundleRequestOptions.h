#pragma once
// Size data of a bundle location: what the cache and the downloader need to know about one
// bundle file. The hash names the bundle's version in the cache (a cached bundle of the same
// name and hash is not downloaded again); the size is the file's byte count as built.
#include <cstdint>
#include <string>

#include "engine/content/LocationData.h"

namespace engine::content {

class AssetBundleRequestOptions : public LocationData, public ILocationSizeData {
public:
    AssetBundleRequestOptions() = default;
    AssetBundleRequestOptions(std::string bundleName, std::string hash, std::uint32_t crc, std::int64_t bundleSize);

    const std::string& BundleName() const { return bundleName_; }
    // 128-bit content hash as 32 lower-case hex characters.
    const std::string& Hash() const { return hash_; }
    std::uint32_t Crc() const { return crc_; }
    std::int64_t BundleSize() const { return bundleSize_; }

    // 0 when the transformed internal id is not a web address (the file is in the package or
    // cache already) or when the cache holds this bundle at this hash; the bundle size otherwise.
    std::int64_t ComputeSize(const ResourceLocation& location, const SizeQuery& query) const override;

private:
    std::string bundleName_;
    std::string hash_;
    std::uint32_t crc_ = 0;
    std::int64_t bundleSize_ = 0;
};

} // namespace engine::content
