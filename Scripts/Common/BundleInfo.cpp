/*
 * Works out where bundles are loaded from and rewrites their addresses as the content system
 * resolves them. Initialize clears the shared static state, derives folders from the content
 * settings, maps the accepted shipped names to package paths, sets the patch root and finally
 * installs TransformToLocalBundle. That transform reads the same static state at each call, so a
 * later SetPatchUrl takes effect without installing it again. GetRemoteBundles uses the map the
 * other way round, to leave out what already ships.
 */
#include "Scripts/Common/BundleInfo.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <vector>

#include "Scripts/Common/AppBundleList.h"
#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/ContentPaths.h"
#include "engine/content/ContentSettings.h"
#include "engine/content/ResourceLocationMap.h"
#include "engine/content/ResourceType.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/sdk/PackagedFiles.h"

namespace GameCore {

namespace fs = std::filesystem;
using engine::Application;
using engine::Log;
using engine::content::Content;
using engine::content::ContentPaths;
using engine::content::ContentSettings;

namespace {

// Every occurrence, left to right, without rescanning replaced text: a replacement that contains
// the pattern (a root replaced by the same root plus a folder) must not loop.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to)
{
    // An empty pattern is found at every position, so without this return the loop below would not
    // end.
    if (from.empty()) {
        return text;
    }
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}

// The platform's path join: a rooted second part replaces the first.
std::string CombinePath(std::string_view first, std::string_view second)
{
    if (second.empty()) {
        return std::string(first);
    }
    // An empty first part must not gain a slash, since that would turn a relative second part into
    // an absolute path.
    if (first.empty() || second.front() == '/') {
        return std::string(second);
    }
    if (first.back() == '/' || first.back() == '\\') {
        return std::string(first) + std::string(second);
    }
    return std::string(first) + "/" + std::string(second);
}

// '/' separators and one trailing '/', the form the folder properties are compared and
// concatenated in.
std::string AsFolder(std::string path)
{
    // The slash is appended without a check, so the path has to come without a trailing separator.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path + "/";
}

std::string RelativeTo(const std::string& path, std::string base)
{
    // Trailing slashes are trimmed, but a base of "/" alone is kept. The comparison is purely
    // textual and does not touch the disk: "/app/data/content" against "/app/data/" gives
    // "content".
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    return fs::path(path).lexically_relative(fs::path(base)).generic_string();
}

// The cast matters because std::isalnum has undefined behaviour for negative char values.
bool IsSchemeChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }

bool IsHostChar(char c)
{
    // Control characters, space and DEL are refused. Bytes from 0x80 up pass, so a host name
    // written in UTF-8 is accepted.
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte != 0x7f;
}

// "scheme://host[:port]" of an absolute address, without user info, path, query or fragment;
// none when the address is not absolute (no scheme, no "://", no host, a port that is no
// number).
std::optional<std::string> SchemeAndAuthority(std::string_view url)
{
    const std::size_t separator = url.find("://");
    if (separator == std::string_view::npos || separator == 0
        || !std::isalpha(static_cast<unsigned char>(url.front()))) {
        return std::nullopt;
    }
    const std::string_view scheme = url.substr(0, separator);
    if (!std::all_of(scheme.begin(), scheme.end(), IsSchemeChar)) {
        return std::nullopt;
    }
    std::string_view authority = url.substr(separator + 3);
    authority = authority.substr(0, authority.find_first_of("/?#\\"));
    // The last '@' is the divider, so an earlier one inside the user info does not end up in the
    // host.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    // A bracketed IPv6 host holds colons of its own, so the port is looked for after the closing
    // bracket: "[::1]:80" splits into "[::1]" and "80". Other hosts split at their last colon.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = authority.substr(0, close + 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':') {
            return std::nullopt;
        }
        port = after.empty() ? after : after.substr(1);
    } else if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostChar)) {
        return std::nullopt;
    }
    // At most five digits reach std::stoi, so it cannot overflow; 99999 still converts and is then
    // refused by the range check. An empty port passes and is left out of the result, so "h:"
    // becomes "h".
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    if (!port.empty() && std::stoi(std::string(port)) > 65535) {
        return std::nullopt;
    }
    std::string root = std::string(scheme) + "://" + std::string(host);
    if (!port.empty()) {
        root += ":" + std::string(port);
    }
    return root;
}

// The returned views point at string literals and stay valid after the call. Each folder starts
// with a slash because it is appended straight to a root that has none.
std::optional<std::string_view> FolderForMode(std::string_view mode)
{
    if (mode == "dev") {
        return "/Development";
    }
    if (mode == "qa") {
        return "/QA";
    }
    if (mode == "preprod") {
        return "/PreProd";
    }
    if (mode == "prod") {
        return "/Production";
    }
    return std::nullopt;
}

// Why a shipped bundle name may not be mapped, or empty when it may. The name comes from a file
// and is joined to the shipped-bundle folder, so it must not be absolute or climb with "..";
// the joined path must also resolve (symbolic links followed) inside the package folder, which
// also catches a build target that leads out of it.
std::string RefusalOf(const std::string& name, const std::string& bundleFolder)
{
    if (name.empty()) {
        return "the name is empty";
    }
    if (name.find('\0') != std::string::npos) {
        return "the name holds a NUL character";
    }
    // A drive prefix is tested by hand because a POSIX path does not treat "C:" as a root. "C:x"
    // is refused as well.
    const bool driveRoot = name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
    if (name.front() == '/' || name.front() == '\\' || driveRoot) {
        return "it is an absolute path";
    }
    std::size_t start = 0;
    // Both separators split the name, and only a whole ".." segment is refused: "a/../b" fails
    // while "a..b" passes. The <= lets a name ending in a separator finish with one empty segment.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (std::string_view(name).substr(start, end - start) == "..") {
            return "it climbs out of the bundle folder with \"..\"";
        }
        start = end + 1;
    }
    try {
        // The returned path is not needed here; the exception is what signals a refusal.
        ContentPaths::Confine(
            bundleFolder + name, fs::path(bundleFolder), {fs::path(Application::StreamingAssetsPath())});
    } catch (const engine::content::PathConfinementError& error) {
        return std::string("it leads outside the package folder: ") + error.what();
    }
    return {};
}

std::optional<ContentSettings> ReadContentSettings(const std::string& settingsPath)
{
    // Any standard exception from reading or parsing ends here as an empty result, so Initialize
    // can carry on to the patch URL and the transform.
    try {
        return ContentSettings::Parse(engine::sdk::PackagedFiles::ReadAllText(settingsPath), settingsPath);
    } catch (const std::exception& error) {
        Log::Error("[PATCH] Failed to load addressable settings " + settingsPath + ": " + error.what()
            + " - starting without shipped bundles and catalog cache paths");
        return std::nullopt;
    }
}

} // namespace

void BundleInfo::Initialize()
{
    Log::Info("[PATCH] Initializing bundle info...");
    // Everything is derived afresh, so a value that cannot be derived this time reads as unset.
    _localBundlePathMap.clear();
    _localBundlePath.clear();
    _internalBundlePath.clear();
    _catalogCacheHash.clear();
    _catalogCache.clear();
    _patchUrl.clear();
    _replacedPatchUrl.reset();

    const std::string runtimePath = Content::RuntimePath();
    // The packaged-file reader is given paths relative to the streaming-assets folder, while
    // _internalBundlePath below is built from the full runtime path.
    const std::string relativeRuntimePath = RelativeTo(runtimePath, Application::StreamingAssetsPath());
    const std::string settingsPath = relativeRuntimePath + "/" + std::string(ContentSettings::kSettingsFileName);
    Log::Info("[PATCH] Load addressable settings " + settingsPath);
    if (const std::optional<ContentSettings> settings = ReadContentSettings(settingsPath)) {
        _localBundlePath = AsFolder(CombinePath(relativeRuntimePath, settings->m_buildTarget));
        _internalBundlePath = AsFolder(CombinePath(runtimePath, settings->m_buildTarget));
        Log::Info("Local bundle path: " + _localBundlePath);
        Log::Info("Internal bundle path: " + _internalBundlePath);

        // This has to follow the assignment of _internalBundlePath, which names are checked
        // against and joined to.
        MapShippedBundles();

        if (const auto* cacheHash = settings->FindCatalogLocation(ContentSettings::kCatalogCacheHashKey)) {
            _catalogCacheHash = ReplaceAll(
                cacheHash->m_InternalId, ContentPaths::kPersistentDataPathToken, Application::PersistentDataPath());
            _catalogCache = ReplaceAll(_catalogCacheHash, ".hash", ".json");
            Log::Info("[PATCH] Catalog cache hash: " + _catalogCacheHash);
            Log::Info("[PATCH] Catalog cache: " + _catalogCache);
        }
        // Catches both a settings file without a hash location and a location whose id is empty.
        if (_catalogCacheHash.empty()) {
            Log::Error("[PATCH] Catalog cache hash not found");
        }
    }

    SetPatchUrlFromBuiltInVersion();
    Content::SetInternalIdTransform(&BundleInfo::TransformToLocalBundle);
}

void BundleInfo::MapShippedBundles()
{
    AppBundleList list;
    // On failure the map stays empty as Initialize left it, so no bundle counts as shipped.
    try {
        list = AppBundleList::LoadBuiltInBundleList();
    } catch (const std::exception& error) {
        Log::Error("[PATCH] Failed to load built-in bundle list " + std::string(AppBundleList::kFileName) + ": "
            + error.what() + " - starting without shipped bundles");
        return;
    }
    _localBundlePathMap.clear();
    _localBundlePathMap.reserve(list.bundles.size());
    for (const std::string& name : list.bundles) {
        // A refused name is skipped on its own; the rest of the list is still mapped.
        if (const std::string refusal = RefusalOf(name, _internalBundlePath); !refusal.empty()) {
            Log::Error("[PATCH] Refused shipped bundle name \"" + name + "\" in "
                + std::string(AppBundleList::kFileName) + ": " + refusal);
            continue;
        }
        // A name listed twice simply overwrites its entry with the same path.
        _localBundlePathMap.insert_or_assign(name, _internalBundlePath + name);
    }
}

void BundleInfo::SetPatchUrlFromBuiltInVersion()
{
    const std::shared_ptr<GameVersion> builtIn = GameVersion::GetBuiltInVersion();
    if (!builtIn) {
        Log::Error("[PATCH] The built-in game version record is unreadable - no patch URL, bundle addresses stay as "
                   "the catalog gives them");
        return;
    }
    // The root must be stored before the mode is applied, because SetPatchUrl compares the new
    // address with _patchUrl.
    _patchUrl = builtIn->patchUrl;
    TrySetPatchUrlByMode(*builtIn);
}

bool BundleInfo::TrySetPatchUrlByMode(const GameVersion& gameVersion)
{
    const std::string mode = engine::PlayerPrefs::GetString(kPatchModeKey);
    Log::Info("[PATCH]: TrySetPatchUrlByMode: patchMode=" + mode + ", defaultPatchUrl=" + gameVersion.patchUrl);
    if (mode.empty()) {
        return false;
    }
    // The address is checked before the mode, so an unknown mode draws its warning only when the
    // address is absolute.
    const std::optional<std::string> root = SchemeAndAuthority(gameVersion.patchUrl);
    if (!root) {
        return false;
    }
    const std::optional<std::string_view> folder = FolderForMode(mode);
    if (!folder) {
        Log::Warning("Unknown patch mode: " + mode + ", using default patch URL");
        return false;
    }
    SetPatchUrl(*root + std::string(*folder));
    // SetPatchUrl leaves no replacement when the new root equals _patchUrl. The log then shows an
    // empty address, and the result is still true.
    Log::Info(
        "[PATCH]: Patch URL replaced to " + _replacedPatchUrl.value_or(std::string()) + " for patch mode " + mode);
    return true;
}

void BundleInfo::SetPatchUrl(std::string_view url)
{
    // Storing no replacement for an equal address lets the transform return such ids untouched.
    if (url.empty() || url == _patchUrl) {
        _replacedPatchUrl.reset();
        return;
    }
    _replacedPatchUrl = std::string(url);
}

void BundleInfo::GetRemoteBundles(ResourceLocationSet& remoteBundles)
{
    const auto& bundleType = engine::content::ResourceType::AssetBundle();
    for (const auto& locator : Content::ResourceLocators()) {
        // Locators of other kinds are skipped, as the enumeration below belongs to
        // ResourceLocationMap.
        const auto* map = dynamic_cast<const engine::content::ResourceLocationMap*>(locator.get());
        if (!map) {
            continue;
        }
        map->ForEachLocation([&](const engine::content::ResourceLocationPtr& location) {
            if (location->ResourceType() == bundleType && !IsLocalBundle(location->PrimaryKey())
                && engine::content::IsRemoteUrl(location->InternalId())) {
                remoteBundles.Add(location);
            }
        });
    }
    // The count covers the whole set, including locations the caller had put in before this call.
    Log::Info("[PATCH] " + std::to_string(remoteBundles.Count()) + " remote bundles");
}

bool BundleInfo::IsLocalBundle(std::string_view primaryKey)
{
    // NameHash is transparent, so the lookup takes the string_view directly without building a
    // std::string.
    return _localBundlePathMap.find(primaryKey) != _localBundlePathMap.end();
}

std::string BundleInfo::TransformToLocalBundle(const engine::content::ResourceLocation& location)
{
    // The shipped map is consulted first, so a bundle in the package is not redirected even when
    // its id starts with the patch root.
    if (const auto shipped = _localBundlePathMap.find(location.PrimaryKey()); shipped != _localBundlePathMap.end()) {
        return shipped->second;
    }
    std::string id(location.InternalId());
    // An empty root would match every id and has nothing to replace.
    if (_replacedPatchUrl && !_replacedPatchUrl->empty() && !_patchUrl.empty() && id.starts_with(_patchUrl)) {
        return ReplaceAll(std::move(id), _patchUrl, *_replacedPatchUrl);
    }
    return id;
}

} // namespace GameCore
