#pragma once
// Our catalog format: one JSON document listing the bundles of a build and the assets they
// hold, with a ".hash" file beside it (ContentHash of the catalog bytes). Written by the
// content build with nlohmann ordered_json; read in one pass with simdjson's ondemand API
// straight into a ResourceLocationMap, because a catalog of a large game has 100,000 entries
// and is read at every start (bench_content_catalog measures it against a bare simdjson parse).
// Each thread that reads catalogs keeps its parser and input buffer (a few bytes per catalog
// byte; dropped when above 32 MiB) so later reads skip their allocation and page faults. The
// content system gives it back after each catalog it loads (ReleaseReaderMemory).
//
//   {"format":"gc-content-catalog","version":1,"locatorId":..,"buildTarget":..,
//    "providers":[provider ids], "types":[type names],
//    "bundles":[{"key","internalId","provider","bundleName","hash","crc","size"}],
//    "assets":[{"keys":[address, labels...],"internalId"?,"provider","type","bundles":[indices]}]}
//
// "provider" and "type" are indices into the two tables; an asset's "internalId" is left out
// when it equals its address; "bundles" must come before "assets". Bundle internal ids may
// hold the {RuntimePath} and {PersistentDataPath} tokens, expanded when the catalog is read.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ResourceLocationMap.h"

namespace engine::content {

struct CatalogBundleEntry {
    std::string key; // primary key: the bundle's file name
    std::string internalId; // file path or URL, tokens allowed
    std::string providerId;
    std::string bundleName;
    std::string hash; // 32 hex characters
    std::uint32_t crc = 0;
    std::int64_t size = 0;
};

struct CatalogAssetEntry {
    std::vector<std::string> keys; // address first, then labels
    std::string internalId; // the asset's key inside its bundle; empty = the address
    std::string providerId;
    std::string type; // ResourceType name
    std::vector<std::uint32_t> bundles; // indices into the catalog's bundles
};

class ContentCatalog {
public:
    static constexpr std::string_view kFormat = "gc-content-catalog";
    static constexpr int kFormatVersion = 1;
    static constexpr std::string_view kHashExtension = ".hash";

    std::string locatorId;
    std::string buildTarget;
    std::vector<CatalogBundleEntry> bundles;
    std::vector<CatalogAssetEntry> assets;

    // The catalog as compact JSON.
    std::string Serialize() const;
    // Writes the catalog and, beside it, its ".hash"; each through a temp file and a rename.
    void WriteFile(const std::filesystem::path& catalogPath) const;

    // "dir/catalog.json" -> "dir/catalog.hash".
    static std::filesystem::path HashPathFor(const std::filesystem::path& catalogPath);

    using TokenExpander = std::function<std::string(std::string_view)>;
    // Parses and indexes catalog text; throws CatalogError naming `sourceName` and what is wrong.
    static std::shared_ptr<ResourceLocationMap> Index(
        std::string_view json, const TokenExpander& expand, std::string_view sourceName);
    // Reads the catalog and its ".hash", refuses a missing or mismatching hash, then indexes. The
    // hash is computed on a second thread while the catalog is parsed; nothing is returned, and
    // no parse error is reported, before it has matched.
    static std::shared_ptr<ResourceLocationMap> LoadFile(
        const std::filesystem::path& catalogPath, const TokenExpander& expand);
    // Frees the parser and input buffer the calling thread keeps between reads. The content
    // system calls it after each catalog it loads: a game reads its catalogs at start-up, and the
    // kept memory (a few bytes per catalog byte) is not worth holding for the rest of the run.
    static void ReleaseReaderMemory();
};

} // namespace engine::content
