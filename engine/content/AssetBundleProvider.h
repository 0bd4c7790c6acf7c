#pragma once
// The standard bundle provider: loads bundle files of our format from the package or the
// content cache, and unloads them (with every object loaded from them) on release.
//
// The load kind comes from the transformed internal id: a web address is a web load, any
// other id a local file, an empty id no load at all. A remote bundle that the bundle cache holds
// at the catalog's hash is a local load of the cached file; its bytes are checked against the
// hash first, and a file that fails is dropped from the cache and fetched again. A web load
// fetches the bundle into the cache (BundleDownload) and loads it from the fetched bytes, with
// its bytes reported through the load's download status as they arrive. A local path must
// resolve inside the package or the content cache (ContentPaths::ConfineToContentRoots);
// anything else is refused before it is read.
#include <any>
#include <memory>
#include <string>
#include <string_view>

#include "engine/content/BundleDownloadSet.h"
#include "engine/content/IAssetBundleResource.h"
#include "engine/content/IResourceProvider.h"

namespace engine::content {

enum class BundleLoadKind { None, Local, Web };
std::string_view BundleLoadKindName(BundleLoadKind kind);

struct BundleLoadInfo {
    BundleLoadKind kind = BundleLoadKind::None;
    // The transformed internal id; for a cached remote bundle the cached file.
    std::string path;
    // The transformed web address of a remote bundle (also when it is loaded from the cache).
    std::string remoteUrl;
    bool fromCache = false;
};

// The bundle resource the standard provider delivers.
class AssetBundleResource : public IAssetBundleResource {
public:
    explicit AssetBundleResource(std::shared_ptr<AssetBundle> bundle) : bundle_(std::move(bundle)) { }
    std::shared_ptr<AssetBundle> GetAssetBundle() override { return bundle_; }
    // Unloads the bundle and everything loaded from it; a second call does nothing.
    void Unload();

private:
    std::shared_ptr<AssetBundle> bundle_;
};

class AssetBundleProvider : public IResourceProvider {
public:
    static constexpr std::string_view kProviderId = "engine.content.AssetBundleProvider";

    static BundleLoadInfo GetLoadInfo(const ProvideHandle& handle);
    // For a load from the cache: empty when `bytes` match the location's catalog hash; else
    // the reason, and that version has been dropped from the cache.
    static std::string CheckCachedBytes(const ProvideHandle& handle, std::string_view bytes);

    std::string_view ProviderId() const override { return kProviderId; }
    void Provide(ProvideHandle& handle) override;
    // Unloads an AssetBundleResource (or anything deriving from it) with all its objects.
    void Release(const ResourceLocation& location, const std::any& asset) override;

protected:
    // Reads a local bundle file (confined to the content roots) and completes the handle.
    void ProvideLocal(ProvideHandle& handle, const BundleLoadInfo& info);
    // Fetches the bundle into the cache and completes the handle from the fetched bytes.
    void ProvideWeb(ProvideHandle& handle, const std::string& url);
    // Starts a fetch owned by this provider, reporting its bytes through the handle's download
    // status; `done` runs on completion (never after the provider is gone).
    void Fetch(ProvideHandle& handle, const std::string& url, bool checked, BundleDownload::Done done);

private:
    BundleDownloadSet downloads_;
};

} // namespace engine::content
