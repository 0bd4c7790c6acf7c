/*
 * Looks up an asset in a bundle that is already loaded and completes the handle with it, or fails
 * the handle with the reason.
 */
#include "engine/content/BundledAssetProvider.h"

#include "engine/content/ContentError.h"
#include "engine/content/IAssetBundleResource.h"
#include "engine/content/ProvideHandle.h"

namespace engine::content {

void BundledAssetProvider::Provide(ProvideHandle& handle)
{
    const ResourceLocation& location = handle.Location();
    std::shared_ptr<AssetBundle> bundle;
    for (const auto& dependency : handle.GetDependencies()) {
        // The pointer form of any_cast gives null for another type instead of throwing. A resource
        // without a bundle is passed over too, and the search goes on.
        const auto* resource = std::any_cast<std::shared_ptr<IAssetBundleResource>>(&dependency);
        if (resource && *resource && (bundle = (*resource)->GetAssetBundle())) {
            break;
        }
    }
    if (!bundle) {
        handle.Fail(ProviderError("Asset \"" + std::string(location.PrimaryKey()) + "\" has no loaded bundle"));
        return;
    }
    const std::string key(location.InternalId());
    const BundleAssetInfo* info = bundle->Find(key);
    if (!info) {
        handle.Fail(BundleError("Bundle \"" + bundle->Name() + "\" holds no asset \"" + key + "\" (address \""
            + std::string(location.PrimaryKey()) + "\")"));
        return;
    }
    // Names must be equal, and the test comes before LoadAsset, so a mismatch is refused without
    // loading. A request for any type skips it.
    if (!handle.Type().IsAny() && info->type != handle.Type().Name()) {
        handle.Fail(ContentError("Asset \"" + std::string(location.PrimaryKey()) + "\" is a " + info->type + ", not a "
            + handle.Type().Name()));
        return;
    }
    Ref<Object> object = bundle->LoadAsset(key);
    handle.Complete(object, true, nullptr);
}

void BundledAssetProvider::Release(const ResourceLocation& /*location*/, const std::any& /*asset*/) { }

} // namespace engine::content
