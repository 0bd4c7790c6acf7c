/*
 * Works out the main catalog's paths from the settings. The cached and the remote catalog are
 * derived from their hash paths by swapping the extension, and only the remote hash goes through
 * the manager's transform first.
 */
#include "engine/content/MainCatalogPaths.h"

#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentPaths.h"
#include "engine/content/ContentSettings.h"
#include "engine/content/ResourceManager.h"

namespace engine::content {

namespace {

// "x/name.hash" -> "x/name.json"; empty when the text has no ".hash".
std::string CatalogBesideHash(const std::string& hashPath)
{
    // The last match is the one replaced, and text after it is kept: "a.hash/b.hash" becomes
    // "a.hash/b.json".
    const auto dot = hashPath.rfind(ContentCatalog::kHashExtension);
    if (dot == std::string::npos) {
        return {};
    }
    std::string catalog = hashPath;
    catalog.replace(dot, ContentCatalog::kHashExtension.size(), ".json");
    return catalog;
}

} // namespace

MainCatalogPaths MainCatalogPaths::From(const ContentSettings& settings, const ResourceManager& manager)
{
    MainCatalogPaths paths;
    if (const auto* main = settings.FindCatalogLocation(ContentSettings::kMainCatalogKey)) {
        paths.packageCatalog = ContentPaths::ExpandTokens(main->m_InternalId);
    }
    if (const auto* cached = settings.FindCatalogLocation(ContentSettings::kCatalogCacheHashKey);
        cached && !cached->m_InternalId.empty()) {
        paths.cachedHash = ContentPaths::ExpandTokens(cached->m_InternalId);
        paths.cachedCatalog = CatalogBesideHash(paths.cachedHash);
        // Hash and catalog are given as a pair; without a catalog path the hash is dropped too.
        if (paths.cachedCatalog.empty()) {
            paths.cachedHash.clear();
        }
    }
    if (const auto* remote = settings.FindCatalogLocation(ContentSettings::kCatalogRemoteHashKey);
        remote && !remote->m_InternalId.empty()) {
        // The transform works on locations, so the expanded address is wrapped in a temporary one.
        // The catalog address is derived from the transformed hash and so follows the same
        // redirect.
        const ResourceLocation location(ContentSettings::kCatalogRemoteHashKey,
            ContentPaths::ExpandTokens(remote->m_InternalId), ContentSettings::kCatalogProviderId,
            ResourceType::ContentCatalog());
        paths.remoteHash = manager.TransformInternalId(location);
        paths.remoteCatalog = CatalogBesideHash(paths.remoteHash);
        if (paths.remoteCatalog.empty()) {
            paths.remoteHash.clear();
        }
    }
    return paths;
}

} // namespace engine::content
