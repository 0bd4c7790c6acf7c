#pragma once
// Where content lives. At start-up Initialize reads the package's content settings
// ("settings.json" in the content runtime folder) and its list of shipped bundles
// ("bundle_list.json"), and derives from them the shipped-bundle folder, the paths of the cached
// catalog and its hash in persistent data, and a map from each shipped bundle's file name to its
// path inside the package. It also holds the content server's root (the patch URL of the
// built-in version record) and, when a patch mode or a newer remote record asks for one, a
// replacement root.
//
// Initialize installs an internal-id transform into the content system: a shipped bundle always
// loads from the package, whatever address the catalog gives it, and an id that starts with the
// patch URL is redirected to the replacement root while one is set. Later changes of the
// replacement (SetPatchUrl) apply to every later resolution.
//
// Start-up keeps going on a broken package: a missing or malformed "settings.json" or
// "bundle_list.json" is logged as an error naming the file, and the client runs without shipped
// bundles (empty map) and, for the settings, without catalog paths; the patch URL and the
// transform are still set up. Bundle names come from a file, so a name that is absolute, climbs
// with "..", or resolves outside the package folder is refused with an error and never mapped.
//
// All members are static; main thread only, like the start-up that uses them.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Scripts/Common/ResourceLocationSet.h"
#include "ScriptsGameCore/Common/GameVersion.h"
#include "engine/content/ResourceLocation.h"

namespace GameCore {

class BundleInfo {
public:
    BundleInfo() = delete;

    // The player preference that selects a patch-mode root; set from outside the client.
    static constexpr std::string_view kPatchModeKey = "patchmode";

    // Shipped-bundle folder relative to the streaming-assets folder ("content/LinuxPlayer/"):
    // '/' separators and a trailing '/'. Empty until Initialize has read the settings.
    static const std::string& localBundlePath() { return _localBundlePath; }
    // Shipped-bundle folder as the content system addresses it (its runtime path joined with
    // the build target), '/' separators and a trailing '/'. Empty without settings.
    static const std::string& internalBundlePath() { return _internalBundlePath; }
    // Full path of the cached catalog's hash in persistent data; empty when the settings name
    // no cached hash.
    static const std::string& catalogCacheHash() { return _catalogCacheHash; }
    // catalogCacheHash() with ".hash" replaced by ".json".
    static const std::string& catalogCache() { return _catalogCache; }
    // Root address of the content server, from the built-in version record.
    static const std::string& patchUrl() { return _patchUrl; }
    // The root that replaces patchUrl() at the start of bundle addresses, or none.
    static const std::optional<std::string>& replacedPatchUrl() { return _replacedPatchUrl; }

    // Reads both package files, sets every path, applies the patch mode to the built-in record
    // and installs the transform. Needs the packaged-file reader initialised and a running
    // engine. The built-in version record's absence propagates the reader's error.
    static void Initialize();

    // Applies the "patchmode" preference to `gameVersion`'s patchUrl: for "dev", "qa",
    // "preprod" or "prod" (exact case) the replacement becomes the scheme and authority of that
    // address followed by "/Development", "/QA", "/PreProd" or "/Production", and the result is
    // true. False, with no change, when the preference is empty or unknown (warning) or the
    // address is not absolute.
    static bool TrySetPatchUrlByMode(const GameVersion& gameVersion);

    // The replacement root: none when `url` is empty or equal to patchUrl(), else `url`.
    static void SetPatchUrl(std::string_view url);

    // Adds to `remoteBundles` every bundle location of the installed location maps that is not
    // shipped and whose catalog id (before the transform) starts with "http:" or "https:",
    // ignoring case; then logs the count.
    static void GetRemoteBundles(ResourceLocationSet& remoteBundles);

    // Whether `primaryKey` is the file name of a shipped (and accepted) bundle.
    static bool IsLocalBundle(std::string_view primaryKey);

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view> {}(text); }
    };
    using PathMap = std::unordered_map<std::string, std::string, NameHash, std::equal_to<>>;

    // The internal-id transform: shipped bundles to their package path, ids under patchUrl() to
    // the replacement root, everything else unchanged.
    static std::string TransformToLocalBundle(const engine::content::ResourceLocation& location);

    static void MapShippedBundles();
    static void SetPatchUrlFromBuiltInVersion();

    static inline PathMap _localBundlePathMap;
    static inline std::string _localBundlePath;
    static inline std::string _internalBundlePath;
    static inline std::string _catalogCacheHash;
    static inline std::string _catalogCache;
    static inline std::string _patchUrl;
    static inline std::optional<std::string> _replacedPatchUrl;
};

} // namespace GameCore
