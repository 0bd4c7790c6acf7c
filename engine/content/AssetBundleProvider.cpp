#include "engine/content/AssetBundleProvider.h"

#include "engine/content/ContentError.h"
#include "engine/content/ContentPaths.h"
#include "engine/content/ProvideHandle.h"

namespace engine::content {

std::string_view BundleLoadKindName(BundleLoadKind kind)
{
    switch (kind) {
    case BundleLoadKind::Local:
        return "Local";
    case BundleLoadKind::Web:
        return "Web";
    case BundleLoadKind::None:
        break;
    }
    return "None";
}

void AssetBundleResource::Unload()
{
    if (!bundle_) {
        return;
    }
    bundle_->Unload(true);
    bundle_.reset();
}

BundleLoadInfo AssetBundleProvider::GetLoadInfo(const ProvideHandle& handle)
{
    BundleLoadInfo info;
    info.path = handle.TransformInternalId();
    if (info.path.empty()) {
        return info;
    }
    info.kind = IsRemoteUrl(info.path) ? BundleLoadKind::Web : BundleLoadKind::Local;
    return info;
}

void AssetBundleProvider::Provide(ProvideHandle& handle)
{
    const BundleLoadInfo info = GetLoadInfo(handle);
    switch (info.kind) {
    case BundleLoadKind::Local:
        ProvideLocal(handle, info.path);
        return;
    case BundleLoadKind::Web:
        handle.Fail(ProviderError("Bundle \"" + std::string(handle.Location().PrimaryKey()) + "\" is on the web ("
            + info.path + "); this build loads bundles from local files only"));
        return;
    case BundleLoadKind::None:
        break;
    }
    handle.Fail(
        ProviderError("Bundle \"" + std::string(handle.Location().PrimaryKey()) + "\" has no path to load from"));
}

void AssetBundleProvider::ProvideLocal(ProvideHandle& handle, const std::string& path)
{
    const auto file = ContentPaths::ConfineToContentRoots(path);
    std::string whyNot;
    auto bundle = AssetBundle::LoadFromFile(file, &whyNot);
    if (!bundle) {
        handle.Fail(BundleError("Failed to load bundle \"" + std::string(handle.Location().PrimaryKey()) + "\" from "
            + file.generic_string() + ": " + whyNot));
        return;
    }
    std::shared_ptr<IAssetBundleResource> resource = std::make_shared<AssetBundleResource>(std::move(bundle));
    handle.Complete(resource, true, nullptr);
}

void AssetBundleProvider::Release(const ResourceLocation& /*location*/, const std::any& asset)
{
    const auto* resource = std::any_cast<std::shared_ptr<IAssetBundleResource>>(&asset);
    if (!resource || !*resource) {
        return;
    }
    if (auto* standard = dynamic_cast<AssetBundleResource*>(resource->get())) {
        standard->Unload();
    }
}

} // namespace engine::content
