#pragma once
// The content system's front: initialisation from settings.json, catalogs, locators, loading
// by address, label or location, instantiation, release and the internal-id transform. All
// calls run on the main thread of the current engine and never block, except the handles'
// WaitForCompletion.
//
// Addresses and labels are both keys; a key with no location of the requested type gives a
// failed handle whose OperationException is an InvalidKeyException (nothing is thrown).
// Every handle these calls return holds one reference: give it back with Release.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/content/ConfigAsset.h"
#include "engine/content/ContentSettings.h"
#include "engine/content/IResourceLocator.h"
#include "engine/content/ResourceManager.h"
#include "engine/content/SceneAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeName.h"

namespace engine::content {

// The type a load of T asks for: any type for the object bases (Object, ConfigAsset), else T's
// qualified type name.
template<class T> ResourceType ResourceTypeOf()
{
    if constexpr (std::is_same_v<T, Object> || std::is_same_v<T, ConfigAsset>) {
        return ResourceType();
    } else {
        return ResourceType(TypeName<T>());
    }
}

class Content {
public:
    Content() = delete;

    // Reads RuntimePath()/settings.json and loads the main catalog it names (the cached catalog
    // in persistent data when one is there and matches its hash, else the package's). Runs
    // once per engine; later calls return the same operation (with another reference).
    static AsyncOperationHandle<std::shared_ptr<IResourceLocator>> InitializeAsync();
    // Loads a catalog file (and its ".hash") and adds its locator.
    static AsyncOperationHandle<std::shared_ptr<IResourceLocator>> LoadContentCatalogAsync(std::string path);

    // Catalog updates from the content server (the main catalog's remote hash and catalog named
    // in settings.json; their addresses pass through the internal-id transform).
    //
    //     auto check = Content::CheckForCatalogUpdates();      // the caller releases it
    //     co_await check;
    //     std::vector<std::string> ids = check.Result();       // empty: nothing to update
    //     check.Release();
    //     auto update = Content::UpdateCatalogs(ids, true);    // clean the bundle cache
    //
    // The check yields the ids of the catalogs whose server hash differs from the loaded one.
    // The update writes the new catalog and its hash over the cached ones (each atomically),
    // replaces the loaded locator and yields the new locators; on failure nothing is written.
    // With `cleanBundleCache`, cached bundle versions that no installed catalog names are
    // deleted once the next DownloadDependenciesAsync has succeeded (never before: a failed or
    // cancelled download goes back to the old catalog, whose bundles must still be there).
    // An empty `catalogIds` list to UpdateCatalogs updates every updatable catalog (the main one).
    static AsyncOperationHandle<std::vector<std::string>> CheckForCatalogUpdates();
    static AsyncOperationHandle<std::vector<std::shared_ptr<IResourceLocator>>> UpdateCatalogs(
        std::vector<std::string> catalogIds, bool cleanBundleCache);

    // Fetches into the bundle cache every remote bundle that `locations` need and the cache does
    // not hold at the catalog's hash, checking each against that hash; at most 8 transfers at a time (the web client's limit). The
    // handle's GetDownloadStatus() gives total and downloaded bytes while it runs; it fails with
    // the first bundle that cannot be fetched, checked or written. Release the handle when done;
    // releasing it while it runs (or StopDownload) stops the transfers.
    //
    //     auto download = Content::DownloadDependenciesAsync(remoteBundles);
    //     while (!download.IsDone()) {                     // once per frame
    //         DownloadStatus status = download.GetDownloadStatus();
    //         if (StalledTooLong(status.DownloadedBytes)) {
    //             Content::StopDownload(download);         // nothing more reaches the cache
    //             break;
    //         }
    //         co_await engine::NextFrame();
    //     }
    //     download.Release();
    static AsyncOperationHandle<> DownloadDependenciesAsync(const LocationList& locations);
    // Stops a download made by DownloadDependenciesAsync (failed with "The download was
    // stopped"); does nothing for other or finished handles.
    static void StopDownload(const AsyncOperationHandle<>& download);
    // Deletes the cached versions that `locations` name (the bundle names at the catalog's
    // hashes): what a failed download of them left. Other versions of the same bundles stay, so
    // the catalog a failed patch goes back to still finds its bundles. Yields true; a file that
    // cannot be deleted is logged, and the operation fails only when the index cannot be written.
    static AsyncOperationHandle<bool> ClearDependencyCacheAsync(const LocationList& locations);

    static const std::vector<std::shared_ptr<IResourceLocator>>& ResourceLocators();
    static void AddResourceLocator(std::shared_ptr<IResourceLocator> locator);
    static void RemoveResourceLocator(const std::shared_ptr<IResourceLocator>& locator);
    // Removes every locator (also the main catalog's); a pending bundle-cache clean is dropped.
    static void ClearResourceLocators();

    // The locations under `key` (an address or a label) that `type` admits, from all locators.
    static AsyncOperationHandle<LocationList> LoadResourceLocationsAsync(
        std::string_view key, const ResourceType& type = {});

    template<class T> static AsyncOperationHandle<T> LoadAssetAsync(std::string_view key)
    {
        return LoadAssetByKey(key, ResourceTypeOf<T>()).template Convert<T>();
    }
    template<class T> static AsyncOperationHandle<T> LoadAssetAsync(const ResourceLocationPtr& location)
    {
        return LoadAssetByLocation(location, ResourceTypeOf<T>()).template Convert<T>();
    }
    static AsyncOperationHandle<> LoadAssetByKey(std::string_view key, const ResourceType& type);
    static AsyncOperationHandle<> LoadAssetByLocation(const ResourceLocationPtr& location, const ResourceType& type);

    // Loads the template at `key` and instantiates it (under `parent`, or in the active scene).
    // Releasing the handle (or ReleaseInstance) destroys the instance and releases the template.
    static AsyncOperationHandle<GameObject> InstantiateAsync(std::string_view key, Transform* parent = nullptr);
    static AsyncOperationHandle<GameObject> InstantiateAsync(
        const ResourceLocationPtr& location, Transform* parent = nullptr);
    // False when `instance` was not made by InstantiateAsync.
    static bool ReleaseInstance(const Ref<GameObject>& instance);

    // Loads the scene document at `key` and makes it the active scene (as SceneManager::LoadScene).
    static AsyncOperationHandle<SceneAsset> LoadSceneAsync(std::string_view key);

    static void Release(const AsyncOperationHandle<>& handle);

    static void SetInternalIdTransform(InternalIdTransform transform);
    static const InternalIdTransform& GetInternalIdTransform();

    static ResourceManager& GetResourceManager();
    // The package's content folder: Application::StreamingAssetsPath() + "/content".
    static std::string RuntimePath();
    // The settings read by InitializeAsync, or nullptr before it has read them.
    static const ContentSettings* Settings();
};

} // namespace engine::content
