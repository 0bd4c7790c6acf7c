#pragma once
// The content runtime's settings, "settings.json" in RuntimePath(): the build target (the
// folder name of the shipped bundles) and the locations of the catalogs to load at start.
//
// The main catalog is the record keyed kMainCatalogKey; its m_Dependencies name the records
// of its remote hash (kCatalogRemoteHashKey, on the content server) and of its cached hash
// (kCatalogCacheHashKey, under {PersistentDataPath}); the cached catalog is the cached hash's
// path with ".hash" replaced by ".json". Internal ids hold the ContentPaths tokens.
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Json.h"

namespace engine::content {

struct ResourceLocationData {
    std::vector<std::string> m_Keys;
    std::string m_InternalId;
    std::string m_Provider;
    std::string m_ResourceType;
    std::vector<std::string> m_Dependencies;

    bool HasKey(std::string_view key) const;
};
GC_JSON_FIELDS(ResourceLocationData, m_Keys, m_InternalId, m_Provider, m_ResourceType, m_Dependencies)

struct ContentSettings {
    static constexpr std::string_view kSettingsFileName = "settings.json";
    static constexpr std::string_view kMainCatalogKey = "ContentCatalog";
    static constexpr std::string_view kCatalogRemoteHashKey = "ContentCatalogRemoteHash";
    static constexpr std::string_view kCatalogCacheHashKey = "ContentCatalogHash";
    // Provider id of catalog records (how the runtime tells them from other records).
    static constexpr std::string_view kCatalogProviderId = "engine.content.ContentCatalogProvider";

    std::string m_buildTarget;
    std::vector<ResourceLocationData> m_CatalogLocations;

    // The first record that carries `key`, or nullptr.
    const ResourceLocationData* FindCatalogLocation(std::string_view key) const;

    // Throws CatalogError naming `origin` when the text is no settings document.
    static ContentSettings Parse(std::string_view text, std::string_view origin);
    std::string Serialize() const;
};
GC_JSON_FIELDS(ContentSettings, m_buildTarget, m_CatalogLocations)

} // namespace engine::content
