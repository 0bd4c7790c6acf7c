#pragma once
// The content runtime of one engine (an Engine service): its resource manager with the
// standard providers, its resource locators, the settings read at initialisation and the
// instances made by InstantiateAsync. Content (the static facade) reaches it through
// Engine::Current(), so each engine - and so each test - starts with a fresh runtime.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/content/ContentSettings.h"
#include "engine/content/IResourceLocator.h"
#include "engine/content/ResourceManager.h"

namespace engine {
class Engine;
}

namespace engine::content {

class ContentSystem {
public:
    explicit ContentSystem(Engine& engine);
    ContentSystem(const ContentSystem&) = delete;
    ContentSystem& operator=(const ContentSystem&) = delete;
    ~ContentSystem();

    static ContentSystem& Current();

    ResourceManager& Manager() { return manager_; }
    std::vector<std::shared_ptr<IResourceLocator>>& Locators() { return locators_; }

    // Every location under `key` that `type` admits, from all locators in order.
    LocationList Locate(std::string_view key, const ResourceType& type) const;

    AsyncOperationHandle<>& InitializationHandle() { return initialization_; }
    std::optional<ContentSettings>& Settings() { return settings_; }

    // The main catalog as loaded now: its locator and the hash it was checked against. The
    // update check compares the server's hash with this one.
    struct MainCatalogState {
        std::weak_ptr<IResourceLocator> locator;
        std::string locatorId;
        std::string hash;
    };
    MainCatalogState& MainCatalog() { return mainCatalog_; }
    // Records `locator` as the main catalog, loaded from `catalogPath` (its ".hash" beside it).
    void SetMainCatalog(const std::shared_ptr<IResourceLocator>& locator, const std::string& catalogPath);

    // A catalog update with cleaning leaves the clean pending: the old catalog's bundles must
    // stay until the new catalog's download has succeeded (a failed or cancelled download goes
    // back to the old catalog). The next successful dependency download carries it out, keeping
    // every bundle version that an installed catalog names; clearing the locators drops it.
    void ScheduleBundleCacheClean() { cleanPending_ = true; }
    void DropPendingBundleCacheClean() { cleanPending_ = false; }
    bool BundleCacheCleanPending() const { return cleanPending_; }
    void RunPendingBundleCacheClean();

    void TrackInstance(const void* identity, AsyncOperationHandle<> handle) { instances_[identity] = handle; }
    void ForgetInstance(const void* identity) { instances_.erase(identity); }
    AsyncOperationHandle<> FindInstance(const void* identity) const;

private:
    ResourceManager manager_;
    std::vector<std::shared_ptr<IResourceLocator>> locators_;
    AsyncOperationHandle<> initialization_;
    std::optional<ContentSettings> settings_;
    std::unordered_map<const void*, AsyncOperationHandle<>> instances_;
    MainCatalogState mainCatalog_;
    bool cleanPending_ = false;
};

} // namespace engine::content
