#pragma once
// The standard bundle provider: loads bundle files of our format from the package or the
// content cache, and unloads them (with every object loaded from them) on release.
//
// The load kind comes from the transformed internal id: a web address is a web load, any
// other id a local file, an empty id no load at all. Web loads (downloading, the bundle cache)
// come with the remote half of the content system; until then this provider fails them with a
// clear error. A local path must resolve inside the package or the content cache
// (ContentPaths::ConfineToContentRoots); anything else is refused before it is read.
#include <any>
#include <memory>
#include <string>
#include <string_view>

#include "engine/content/IAssetBundleResource.h"
#include "engine/content/IResourceProvider.h"

namespace engine::content {

enum class BundleLoadKind { None, Local, Web };
std::string_view BundleLoadKindName(BundleLoadKind kind);

struct BundleLoadInfo {
    BundleLoadKind kind = BundleLoadKind::None;
    std::string path; // the transformed internal id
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

    std::string_view ProviderId() const override { return kProviderId; }
    void Provide(ProvideHandle& handle) override;
    // Unloads an AssetBundleResource (or anything deriving from it) with all its objects.
    void Release(const ResourceLocation& location, const std::any& asset) override;

protected:
    // Reads a local bundle file (confined to the content roots) and completes the handle.
    void ProvideLocal(ProvideHandle& handle, const std::string& path);
};

} // namespace engine::content
