/*
 * Holds the state of one engine's content runtime: providers, locators, the main catalog's
 * identity and live instances. Lookups pass through the locators in their stored order. The same
 * list decides which cached bundles survive a clean, so the new catalog must be installed before a
 * pending clean runs.
 */
#include "engine/content/ContentSystem.h"

#include "engine/content/AssetBundleProvider.h"
#include "engine/content/BundledAssetProvider.h"
#include "engine/content/AssetBundleRequestOptions.h"
#include "engine/content/BundleCache.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/ResourceLocationMap.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/json/FileIo.h"

#include <cctype>
#include <set>

namespace engine::content {

ContentSystem::ContentSystem(Engine& engine)
{
    manager_.AddProvider(std::make_shared<AssetBundleProvider>());
    manager_.AddProvider(std::make_shared<BundledAssetProvider>());
    Engine* owner = &engine;
    // The cache service is looked up when the query runs, not during construction, and through the
    // owning engine rather than the current one. A hash that does not parse counts as not cached.
    manager_.SetBundleCacheQuery([owner](const std::string& bundleName, const std::string& hash) {
        const auto parsed = Hash128::Parse(hash);
        return parsed && owner->Service<BundleCache>().IsCached(bundleName, *parsed);
    });
}

void ContentSystem::SetMainCatalog(const std::shared_ptr<IResourceLocator>& locator, const std::string& catalogPath)
{
    mainCatalog_.locator = locator;
    mainCatalog_.locatorId = locator ? locator->LocatorId() : std::string();
    // Cleared before the read, so a failure leaves an empty hash and not that of the previous
    // catalog.
    mainCatalog_.hash.clear();
    try {
        mainCatalog_.hash = engine::json::ReadFile(ContentCatalog::HashPathFor(catalogPath));
    } catch (const std::exception&) {
        // LoadFile read the same file a moment ago; without it the next check reports an update.
    }
    // A line break at the end of the file would otherwise make equal hashes compare as different.
    while (!mainCatalog_.hash.empty() && std::isspace(static_cast<unsigned char>(mainCatalog_.hash.back()))) {
        mainCatalog_.hash.pop_back();
    }
}

void ContentSystem::RunPendingBundleCacheClean()
{
    if (!cleanPending_) {
        return;
    }
    // Reset before the work, so one request leads to one attempt even if something below throws.
    cleanPending_ = false;
    std::set<std::pair<std::string, Hash128>> named;
    for (const auto& locator : locators_) {
        const auto* map = dynamic_cast<const ResourceLocationMap*>(locator.get());
        if (!map) {
            continue;
        }
        map->ForEachLocation([&](const ResourceLocationPtr& location) {
            // Locations without bundle options, such as those of assets, name no cached file and
            // add nothing to the set.
            const auto* options = location->DataAs<AssetBundleRequestOptions>();
            if (!options) {
                return;
            }
            if (const auto hash = Hash128::Parse(options->Hash())) {
                named.emplace(options->BundleName(), *hash);
            }
        });
    }
    // Name and hash must both match. If the catalogs name "ui" with hash B, a cached "ui" with
    // hash A is removed and B stays. An empty set would keep nothing.
    const std::size_t removed = BundleCache::Current().RemoveUnless([&](std::string_view name, const Hash128& hash) {
        return named.count({std::string(name), hash}) != 0;
    });
    if (removed > 0) {
        Log::Info("Bundle cache: removed " + std::to_string(removed) + " bundle versions no catalog names");
    }
}

ContentSystem::~ContentSystem() = default;

ContentSystem& ContentSystem::Current() { return Engine::Current().Service<ContentSystem>(); }

LocationList ContentSystem::Locate(std::string_view key, const ResourceType& type) const
{
    LocationList found;
    for (const auto& locator : locators_) {
        locator->Locate(key, type, found);
    }
    return found;
}

AsyncOperationHandle<> ContentSystem::FindInstance(const void* identity) const
{
    // An unknown identity gives a default handle, and find, unlike operator[], adds no entry.
    const auto it = instances_.find(identity);
    return it == instances_.end() ? AsyncOperationHandle<>() : it->second;
}

} // namespace engine::content
