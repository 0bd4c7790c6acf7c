/*
 * Turns content calls into operations on the current ContentSystem's manager and hands back their
 * handles, converted to the result type. Initialisation and catalog loads add locators to the
 * system; key-based calls search through Locate and pass the first match to ProvideResource.
 * Instantiation and scene loading are follow-up operations: each owns the handle of an asset load,
 * waits for it, does its own step and releases the load when destroyed. A key that is not found
 * comes back as a failed handle, not as an exception.
 */
#include "engine/content/Content.h"

#include <filesystem>

#include "engine/content/AssetBundleRequestOptions.h"
#include "engine/content/BundleCache.h"
#include "engine/content/BundleLocations.h"
#include "engine/content/CatalogUpdateOperations.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/DownloadDependenciesOperation.h"
#include "engine/content/MainCatalogPaths.h"
#include "engine/content/ContentError.h"
#include "engine/content/ContentPaths.h"
#include "engine/content/ContentSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneSerializer.h"
#include "engine/json/FileIo.h"

namespace engine::content {

namespace fs = std::filesystem;

namespace {

ContentSystem& System() { return ContentSystem::Current(); }

// Compares the normalised text without asking the file system: "data/./main.json" equals
// "data/main.json", but a link to the same file does not match. An empty `b` stands for a path
// that is not configured and matches nothing.
bool SamePath(const std::string& a, const std::string& b)
{
    if (b.empty()) {
        return false;
    }
    return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

std::string Expand(std::string_view id) { return ContentPaths::ExpandTokens(id); }

// Reads and indexes one catalog file inside the content roots.
std::shared_ptr<IResourceLocator> LoadCatalogFile(const std::string& path)
{
    if (IsRemoteUrl(path)) {
        throw CatalogError("Content catalog \"" + path + "\" is on the web; this build loads local catalogs only");
    }
    const fs::path file = ContentPaths::ConfineToContentRoots(path);
    // Declared before the load, so the reader's memory is released after LoadFile returns or
    // throws.
    struct ReleaseAfterRead {
        ~ReleaseAfterRead() { ContentCatalog::ReleaseReaderMemory(); }
    } release;
    return ContentCatalog::LoadFile(file, Expand);
}

// Loads a further catalog and appends its locator to the list.
class CatalogOperation final : public AsyncOperationBase {
public:
    explicit CatalogOperation(std::string path) : path_(std::move(path)) { }
    std::string DebugName() const override { return "Catalog(" + path_ + ")"; }

protected:
    void Execute() override
    {
        const std::string path = ContentPaths::ExpandTokens(path_);
        auto locator = LoadCatalogFile(path);
        ContentSystem& system = System();
        system.Locators().push_back(locator);
        // Before initialisation there are no settings to compare with, so the catalog is just
        // added. Afterwards, loading the cached or packaged main catalog again also makes it the
        // main one, which is what update checks compare with the server.
        if (system.Settings()) {
            const auto main = MainCatalogPaths::From(*system.Settings(), system.Manager());
            if (SamePath(path, main.cachedCatalog) || SamePath(path, main.packageCatalog)) {
                system.SetMainCatalog(locator, path);
            }
        }
        Complete(locator, true, nullptr);
    }

private:
    std::string path_;
};

// Reads the settings, then loads the main catalog from the cache or, failing that, from the
// package.
class InitializeOperation final : public AsyncOperationBase {
public:
    std::string DebugName() const override { return "InitializeContent"; }

protected:
    void Execute() override
    {
        const fs::path settingsPath = fs::path(ContentPaths::RuntimePath()) / ContentSettings::kSettingsFileName;
        std::string text;
        try {
            text = engine::json::ReadFile(ContentPaths::ConfineToContentRoots(settingsPath.string()));
        } catch (const PathConfinementError&) {
            throw;
        } catch (const std::exception& error) {
            throw CatalogError(
                "Content settings \"" + settingsPath.generic_string() + "\" cannot be read: " + error.what());
        }
        ContentSystem& system = System();
        // Stored before the catalog is loaded, so the settings remain in the system even if a
        // later step throws.
        system.Settings() = ContentSettings::Parse(text, settingsPath.generic_string());
        const ContentSettings& settings = *system.Settings();
        const ResourceLocationData* main = settings.FindCatalogLocation(ContentSettings::kMainCatalogKey);
        if (!main) {
            throw CatalogError("Content settings \"" + settingsPath.generic_string() + "\" name no main catalog (key \""
                + std::string(ContentSettings::kMainCatalogKey) + "\")");
        }
        const MainCatalogPaths paths = MainCatalogPaths::From(settings, system.Manager());
        // Follows the choice made below, so SetMainCatalog gets the path that was really read.
        std::string loadedFrom = paths.cachedCatalog;
        std::shared_ptr<IResourceLocator> locator = LoadCached(paths);
        if (!locator) {
            loadedFrom = paths.packageCatalog;
            locator = LoadCatalogFile(loadedFrom);
        }
        system.Locators().push_back(locator);
        system.SetMainCatalog(locator, loadedFrom);
        Complete(locator, true, nullptr);
    }

private:
    // The catalog a previous update left in the cache, when it is there and intact.
    static std::shared_ptr<IResourceLocator> LoadCached(const MainCatalogPaths& paths)
    {
        // With an error code, exists does not throw for a file system error; the cached catalog
        // then counts as absent.
        std::error_code ec;
        if (paths.cachedCatalog.empty() || !fs::exists(paths.cachedCatalog, ec)) {
            return nullptr;
        }
        // A damaged cached catalog costs a warning and not the initialisation: null sends the
        // caller to the packaged catalog.
        try {
            return LoadCatalogFile(paths.cachedCatalog);
        } catch (const std::exception& error) {
            Log::Warning(std::string("The cached content catalog is not used: ") + error.what());
            return nullptr;
        }
    }
};

// An operation that follows one load: it waits for `load` and then does its own step.
class FollowUpOperation : public AsyncOperationBase {
public:
    // Takes over the caller's handle; Destroy releases it.
    explicit FollowUpOperation(AsyncOperationHandle<> load) : load_(std::move(load)) { }
    // Progress is that of the load alone, so it can reach 1 before this operation's own step has
    // run.
    float PercentComplete() const override { return IsDone() ? 1.0f : load_.PercentComplete(); }
    DownloadStatus GetDownloadStatus() const override { return load_.GetDownloadStatus(); }

protected:
    // Runs once the load is done (successfully or not); completes the operation.
    virtual void LoadDone() = 0;

    void Execute() override
    {
        // A load that has already ended, such as a failed key lookup, is handled at once without a
        // subscription.
        if (load_.IsDone()) {
            Step();
            return;
        }
        // A weak pointer, so that the load's callback does not keep this operation alive. If the
        // operation is gone when the load ends, the step is skipped.
        std::weak_ptr<AsyncOperationBase> weak = shared_from_this();
        load_.Completed([weak](const AsyncOperationHandle<>&) {
            if (auto self = weak.lock()) {
                static_cast<FollowUpOperation&>(*self).Step();
            }
        });
    }
    void InvokeWaitForCompletion() override
    {
        load_.WaitForCompletion();
        // The completion callback may have run during the wait already; Step then finds the
        // operation done and does nothing.
        Step();
    }
    void Destroy() override { load_.Release(); }

    AsyncOperationHandle<> load_;

private:
    // Reached from Execute, from the load's callback and from a blocking wait. The first test
    // keeps LoadDone from running again once it has completed the operation, the second keeps it
    // from running too early.
    void Step()
    {
        if (!IsDone() && load_.IsDone()) {
            LoadDone();
        }
    }
};

// Ties the instance to the operation: the object is made when the template has loaded and
// destroyed when the operation is.
class InstantiateOperation final : public FollowUpOperation {
public:
    InstantiateOperation(AsyncOperationHandle<> load, Transform* parent)
        : FollowUpOperation(std::move(load)), parent_(parent)
    {
    }
    std::string DebugName() const override { return "Instance(" + load_.DebugName() + ")"; }

protected:
    void Destroy() override
    {
        // Get gives null if the object was destroyed elsewhere in the meantime. The identity
        // outlasts it and still finds the tracking entry to remove.
        if (Object* live = instance_.Get()) {
            Object::Destroy(live);
        }
        System().ForgetInstance(instance_.Identity());
        // Comes last, so the template's assets are held until the instance made from them has been
        // dealt with.
        FollowUpOperation::Destroy();
    }

    void LoadDone() override
    {
        if (load_.Status() != AsyncOperationStatus::Succeeded) {
            CompleteWithError(std::make_exception_ptr(ContentError(
                "Cannot instantiate " + load_.DebugName() + ": " + load_.Operation()->ExceptionMessage())));
            return;
        }
        Ref<GameObject> original = load_.Convert<GameObject>().Result();
        if (!original) {
            CompleteWithError(std::make_exception_ptr(ContentError(
                "Cannot instantiate " + load_.DebugName() + ": the asset is not a scene-object template")));
            return;
        }
        // A null object with an identity means that a parent was given but destroyed while the
        // load ran. With no parent given both are null, and the instance is made without one.
        if (parent_.Get() == nullptr && parent_.Identity() != nullptr) {
            CompleteWithError(std::make_exception_ptr(
                ContentError("Cannot instantiate " + load_.DebugName() + ": the parent was destroyed")));
            return;
        }
        instance_ = Instantiate(*original, parent_.Get());
        // Tracked before Complete, so a completion handler can already pass the instance to
        // ReleaseInstance.
        System().TrackInstance(instance_.Identity(), AsyncOperationHandle<>(shared_from_this()));
        Complete(Ref<Object>(instance_), true, nullptr);
    }

private:
    // A Ref and not a raw pointer, since the parent may be destroyed during the wait and that has
    // to be noticed.
    Ref<Transform> parent_;
    Ref<GameObject> instance_;
};

// Requests the scene change once the scene asset has loaded; its result is the asset.
class SceneOperation final : public FollowUpOperation {
public:
    using FollowUpOperation::FollowUpOperation;
    std::string DebugName() const override { return "Scene(" + load_.DebugName() + ")"; }

protected:
    void LoadDone() override
    {
        Ref<SceneAsset> scene = load_.Convert<SceneAsset>().Result();
        if (load_.Status() != AsyncOperationStatus::Succeeded) {
            CompleteWithError(std::make_exception_ptr(
                ContentError("Cannot load scene " + load_.DebugName() + ": " + load_.Operation()->ExceptionMessage())));
            return;
        }
        if (!scene) {
            CompleteWithError(std::make_exception_ptr(
                ContentError("Cannot load scene " + load_.DebugName() + ": the asset is not a scene document")));
            return;
        }
        // A copy, so that setting the name does not change the loaded asset. The asset's SceneName
        // replaces a name that the document brings along.
        engine::json::Json document = scene->Document();
        document["name"] = scene->SceneName();
        // The document is built and checked before the load is requested, so a damaged scene
        // fails this operation and leaves the current scene in place.
        try {
            SceneSerializer::Load(document);
        } catch (const std::exception& error) {
            CompleteWithError(
                std::make_exception_ptr(ContentError("Cannot load scene " + load_.DebugName() + ": " + error.what())));
            return;
        }
        Complete(Ref<Object>(scene), true, nullptr);
    }
};

// Wraps an error in a completed operation, so callers meet lookup errors in the same place as load
// errors: the handle's status.
AsyncOperationHandle<> Failed(std::string debugName, std::exception_ptr error)
{
    return System().Manager().CreateCompletedOperation(std::move(debugName), {}, false, std::move(error));
}

} // namespace

AsyncOperationHandle<std::shared_ptr<IResourceLocator>> Content::InitializeAsync()
{
    ContentSystem& system = System();
    // Later calls share the first operation. Acquire gives the caller a reference of its own, so
    // releasing it does not take away the one the system keeps.
    if (system.InitializationHandle().IsValid()) {
        return system.InitializationHandle().Acquire().Convert<std::shared_ptr<IResourceLocator>>();
    }
    auto handle = system.Manager().StartOperation(std::make_shared<InitializeOperation>());
    // The runtime keeps its own reference: initialisation happens once per engine.
    system.InitializationHandle() = handle.Acquire();
    return handle.Convert<std::shared_ptr<IResourceLocator>>();
}

AsyncOperationHandle<std::shared_ptr<IResourceLocator>> Content::LoadContentCatalogAsync(std::string path)
{
    return System()
        .Manager()
        .StartOperation(std::make_shared<CatalogOperation>(std::move(path)))
        .Convert<std::shared_ptr<IResourceLocator>>();
}

const std::vector<std::shared_ptr<IResourceLocator>>& Content::ResourceLocators() { return System().Locators(); }

void Content::AddResourceLocator(std::shared_ptr<IResourceLocator> locator)
{
    if (locator) {
        System().Locators().push_back(std::move(locator));
    }
}

void Content::RemoveResourceLocator(const std::shared_ptr<IResourceLocator>& locator)
{
    auto& locators = System().Locators();
    // Removes by pointer, including repeats if the same locator was added twice; an unknown
    // locator changes nothing.
    std::erase(locators, locator);
}

void Content::ClearResourceLocators()
{
    ContentSystem& system = System();
    system.Locators().clear();
    system.DropPendingBundleCacheClean();
}

AsyncOperationHandle<std::vector<std::string>> Content::CheckForCatalogUpdates()
{
    return System()
        .Manager()
        .StartOperation(std::make_shared<CheckForCatalogUpdatesOperation>())
        .Convert<std::vector<std::string>>();
}

AsyncOperationHandle<std::vector<std::shared_ptr<IResourceLocator>>> Content::UpdateCatalogs(
    std::vector<std::string> catalogIds, bool cleanBundleCache)
{
    return System()
        .Manager()
        .StartOperation(std::make_shared<UpdateCatalogsOperation>(std::move(catalogIds), cleanBundleCache))
        .Convert<std::vector<std::shared_ptr<IResourceLocator>>>();
}

AsyncOperationHandle<> Content::DownloadDependenciesAsync(const LocationList& locations)
{
    return System().Manager().StartOperation(std::make_shared<DownloadDependenciesOperation>(locations));
}

void Content::StopDownload(const AsyncOperationHandle<>& download)
{
    if (!download.IsValid()) {
        return;
    }
    // The cast gives null for a handle of another kind of operation, which is left running.
    if (auto* operation = dynamic_cast<DownloadDependenciesOperation*>(download.Operation().get())) {
        operation->Stop();
    }
}

// Works before it returns, so the handle is already complete. An exception ends the loop and fails
// the handle, but bundles removed up to then stay removed.
AsyncOperationHandle<bool> Content::ClearDependencyCacheAsync(const LocationList& locations)
{
    BundleCache& cache = BundleCache::Current();
    std::exception_ptr error;
    try {
        for (const auto& bundle : BundlesOf(locations)) {
            const auto* options = bundle->DataAs<AssetBundleRequestOptions>();
            const auto hash = options ? Hash128::Parse(options->Hash()) : std::nullopt;
            // A bundle without options, a readable hash or a valid name has no cache entry to
            // address, so it is skipped and does not count as a failure.
            if (hash && BundleCache::IsValidBundleName(options->BundleName())) {
                cache.Remove(options->BundleName(), *hash);
            }
        }
        // Called once after the loop, not after each removal.
        cache.Flush();
    } catch (...) {
        error = std::current_exception();
    }
    return System()
        .Manager()
        .CreateCompletedOperation("ClearDependencyCache", !error, !error, error)
        .Convert<bool>();
}

// Finding nothing is a success with an empty list here, whereas LoadAssetByKey fails for the same
// key.
AsyncOperationHandle<LocationList> Content::LoadResourceLocationsAsync(std::string_view key, const ResourceType& type)
{
    ContentSystem& system = System();
    LocationList found = system.Locate(key, type);
    std::string name = "Locations(" + std::string(key) + ")";
    return system.Manager().CreateCompletedOperation(std::move(name), std::move(found), true).Convert<LocationList>();
}

AsyncOperationHandle<> Content::LoadAssetByKey(std::string_view key, const ResourceType& type)
{
    ContentSystem& system = System();
    LocationList found = system.Locate(key, type);
    if (found.empty()) {
        const std::string typeText = type.IsAny() ? std::string() : " of type " + type.Name();
        return Failed("Resource(" + std::string(key) + ")",
            std::make_exception_ptr(
                InvalidKeyException("No location found for key \"" + std::string(key) + "\"" + typeText)));
    }
    // When several locations match, the first one Locate returned is used and the others are
    // ignored.
    return system.Manager().ProvideResource(found.front(), type);
}

AsyncOperationHandle<> Content::LoadAssetByLocation(const ResourceLocationPtr& location, const ResourceType& type)
{
    // Refuses a wrong type before loading starts. A null location skips the test and is left to
    // ProvideResource.
    if (location && !type.IsAny() && !type.Admits(location->ResourceType())) {
        return Failed("Resource(" + std::string(location->PrimaryKey()) + ")",
            std::make_exception_ptr(InvalidKeyException("The location \"" + std::string(location->PrimaryKey())
                + "\" holds a " + location->ResourceType().Name() + ", not a " + type.Name())));
    }
    return System().Manager().ProvideResource(location, type);
}

AsyncOperationHandle<GameObject> Content::InstantiateAsync(std::string_view key, Transform* parent)
{
    // The lookup result is not tested here: a failed handle goes into the operation, which reports
    // it as "Cannot instantiate" followed by the cause.
    auto load = LoadAssetByKey(key, ResourceTypeOf<GameObject>());
    return System()
        .Manager()
        .StartOperation(std::make_shared<InstantiateOperation>(std::move(load), parent))
        .Convert<GameObject>();
}

AsyncOperationHandle<GameObject> Content::InstantiateAsync(const ResourceLocationPtr& location, Transform* parent)
{
    auto load = LoadAssetByLocation(location, ResourceTypeOf<GameObject>());
    return System()
        .Manager()
        .StartOperation(std::make_shared<InstantiateOperation>(std::move(load), parent))
        .Convert<GameObject>();
}

// Searches by identity, so it also works for an instance whose object has already been destroyed.
// An object that is not tracked, such as one made by a direct Instantiate, gives false. Otherwise
// a reference is dropped, and the operation's Destroy cleans up once no reference is left.
bool Content::ReleaseInstance(const Ref<GameObject>& instance)
{
    const AsyncOperationHandle<> handle = System().FindInstance(instance.Identity());
    if (!handle.IsValid()) {
        return false;
    }
    handle.Release();
    return true;
}

AsyncOperationHandle<SceneAsset> Content::LoadSceneAsync(std::string_view key)
{
    // As with instances, a failed lookup is passed on, and SceneOperation reports it without
    // touching the current scene.
    auto load = LoadAssetByKey(key, ResourceTypeOf<SceneAsset>());
    return System().Manager().StartOperation(std::make_shared<SceneOperation>(std::move(load))).Convert<SceneAsset>();
}

void Content::Release(const AsyncOperationHandle<>& handle) { handle.Release(); }

void Content::SetInternalIdTransform(InternalIdTransform transform)
{
    System().Manager().SetInternalIdTransform(std::move(transform));
}

const InternalIdTransform& Content::GetInternalIdTransform() { return System().Manager().GetInternalIdTransform(); }

ResourceManager& Content::GetResourceManager() { return System().Manager(); }

std::string Content::RuntimePath() { return ContentPaths::RuntimePath(); }

// Null until initialisation has parsed the settings. The pointer leads into the system's own copy,
// so do not keep it beyond the system's life.
const ContentSettings* Content::Settings()
{
    auto& settings = System().Settings();
    return settings ? &*settings : nullptr;
}

} // namespace engine::content
