#pragma once
// Where the main catalog lives, from settings.json: in the package, in the cache (the catalog a
// previous update wrote, with its hash), and on the content server (its hash and the catalog).
// Tokens are expanded; the server addresses have been through the internal-id transform, so a
// patch-mode root applies to them as to bundle addresses. A path the settings do not give is
// empty.
#include <string>

namespace engine::content {

struct ContentSettings;
class ResourceManager;

struct MainCatalogPaths {
    std::string packageCatalog;
    std::string cachedCatalog; // the cached hash's path with ".hash" replaced by ".json"
    std::string cachedHash;
    std::string remoteHash;
    std::string remoteCatalog; // the remote hash's address with ".hash" replaced by ".json"

    static MainCatalogPaths From(const ContentSettings& settings, const ResourceManager& manager);
};

} // namespace engine::content
