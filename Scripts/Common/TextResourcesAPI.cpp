/*
 * Answers the text system's resource requests from the content system. Load picks a route by
 * requested type: settings come from a location that is remembered once found, while fonts,
 * sprites and materials are looked up by file name in a table built from two location lists. The
 * table is rebuilt when the installed locators change. Both routes end in LoadAddressableAsset,
 * which blocks until the asset is there and keeps its handle until ReleaseOperations. While
 * _isLoading is set, requests go to the base hook instead.
 */
#include "Scripts/Common/TextResourcesAPI.h"

#include <algorithm>
#include <cctype>

#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/TypeName.h"
#include "engine/text/FontAsset.h"
#include "engine/text/Material.h"
#include "engine/text/SpriteAsset.h"
#include "engine/text/TextSettings.h"

namespace GameCore {
namespace {

using engine::content::Content;
using engine::content::LocationList;
using engine::content::ResourceLocationPtr;
using engine::content::ResourceType;

const std::type_index s_SettingsType(typeid(engine::text::TextSettings));
const std::type_index s_FontAssetType(typeid(engine::text::FontAsset));
const std::type_index s_MaterialType(typeid(engine::text::Material));
const std::type_index s_SpriteAssetType(typeid(engine::text::SpriteAsset));

// Clears the flag however the load ends, a throw included.
class LoadingScope {
public:
    explicit LoadingScope(bool& flag) : flag_(flag) { flag_ = true; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;
    // The flag goes back to false, not to its earlier value, so scopes must not nest. Callers
    // therefore close theirs before LoadAddressableAsset opens its own.
    ~LoadingScope() { flag_ = false; }

private:
    bool& flag_;
};

std::string_view FileName(std::string_view path)
{
    auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view FileNameWithoutExtension(std::string_view path)
{
    std::string_view name = FileName(path);
    // Only the last dot counts, so "fonts/a.b.asset" gives "a.b".
    auto dot = name.find_last_of('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

bool HasExtension(std::string_view path, std::string_view extension)
{
    std::string_view name = FileName(path);
    auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos)
        return false;
    // The compared part includes the dot, so the expected extension must include it too.
    std::string_view own = name.substr(dot);
    return own.size() == extension.size() && std::equal(own.begin(), own.end(), extension.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

template<class T> const std::string& TypeNameOf()
{
    // The name is built on first use, and the returned reference stays valid afterwards.
    static const std::string name = engine::TypeName<T>();
    return name;
}

} // namespace

TextResourcesAPI::TextResourcesAPI() { _operations.reserve(1); }

std::int32_t TextResourcesAPI::NameKey(std::string_view name)
{
    std::uint32_t hash = 0;
    // Hashes the name as UTF-16 units, starting from 0, with unsigned arithmetic that wraps on
    // overflow. "AB" gives 65, then 65 * 33 = 2145, and 2145 ^ 66 = 2083.
    auto mix = [&hash](std::uint32_t unit) { hash = (hash * 33u) ^ unit; };
    for (std::size_t i = 0; i < name.size();) {
        auto lead = static_cast<unsigned char>(name[i]);
        std::uint32_t cp = lead;
        std::size_t length = 1;
        if (lead >= 0xF0) {
            length = 4;
            cp = lead & 0x07u;
        } else if (lead >= 0xE0) {
            length = 3;
            cp = lead & 0x0Fu;
        } else if (lead >= 0xC0) {
            length = 2;
            cp = lead & 0x1Fu;
        }
        // A multi-byte sequence cut off by the end of the name is not read past the end; its lead
        // byte is mixed in as a single unit.
        if (i + length > name.size()) {
            length = 1;
            cp = lead;
        }
        for (std::size_t k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3Fu);
        i += length;
        // Code points above the 16-bit range are mixed as a surrogate pair: 0x1F600 becomes 0xD83D
        // and then 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            mix(0xD800u + (cp >> 10));
            mix(0xDC00u + (cp & 0x3FFu));
        } else {
            mix(cp);
        }
    }
    return static_cast<std::int32_t>(hash);
}

engine::Ref<engine::Object> TextResourcesAPI::Load(const std::string& path, std::type_index systemTypeInstance)
{
    // A request that arrives while a load is being waited for goes to the base hook, which keeps
    // it from starting another load through this class.
    if (_isLoading)
        return ResourcesHook::Load(path, systemTypeInstance);
    if (systemTypeInstance == s_SettingsType) {
        engine::Log::Info("Loading Text Settings: " + path);
        return LoadSettings(path);
    }
    if (systemTypeInstance == s_FontAssetType) {
        engine::Log::Info("Loading Text Font: " + path);
        return LoadAssetFromLocation(path, TypeNameOf<engine::text::FontAsset>());
    }
    if (systemTypeInstance == s_SpriteAssetType) {
        engine::Log::Info("Loading Text Sprite: " + path);
        return LoadAssetFromLocation(path, TypeNameOf<engine::text::SpriteAsset>());
    }
    if (systemTypeInstance == s_MaterialType) {
        engine::Log::Info("Loading Text Material: " + path);
        return LoadAssetFromLocation(path, TypeNameOf<engine::text::Material>());
    }
    return ResourcesHook::Load(path, systemTypeInstance);
}

engine::Ref<engine::Object> TextResourcesAPI::LoadSettings(const std::string&)
{
    const std::string& settingsType = TypeNameOf<engine::text::TextSettings>();
    // Only the location is remembered; the asset itself is requested again on each call.
    if (_settingsLocation)
        return LoadAddressableAsset(_settingsLocation, settingsType);
    auto handle = Content::LoadResourceLocationsAsync(engine::text::TextSettings::kResourcePath);
    {
        LoadingScope loading(_isLoading);
        handle.WaitForCompletion();
    }
    for (const auto& location : handle.Result()) {
        if (location && location->ResourceType().Name() == settingsType) {
            // This copy of the pointer keeps the location usable after the handle is released
            // below.
            _settingsLocation = location;
            break;
        }
    }
    handle.Release();
    if (_settingsLocation)
        return LoadAddressableAsset(_settingsLocation, settingsType);
    engine::Log::Error(std::string("Text Settings not found at: ") + engine::text::TextSettings::kResourcePath);
    return {};
}

bool TextResourcesAPI::LocatorsUnchanged() const
{
    const auto& locators = Content::ResourceLocators();
    if (locators.size() != _builtFrom.size())
        return false;
    // Comparing by position notices a locator that was added, removed, replaced or moved. The
    // stored pointers are compared and not dereferenced.
    for (std::size_t i = 0; i < locators.size(); ++i)
        if (locators[i].get() != _builtFrom[i])
            return false;
    return true;
}

engine::Ref<engine::Object> TextResourcesAPI::LoadAssetFromLocation(
    const std::string& path, const std::string& assetType)
{
    std::string_view name = FileNameWithoutExtension(path);
    if (!_locations || !LocatorsUnchanged())
        LoadResourceLocations();
    auto it = _locations->find(NameKey(name));
    if (it == _locations->end())
        return {};
    // Different names can share a key, so the full name decides.
    for (const auto& entry : it->second) {
        if (entry.name != name)
            continue;
        // A name occurs once per bucket whatever its type, so a type mismatch ends the search.
        if (entry.location->ResourceType().Name() != assetType)
            return {};
        return LoadAddressableAsset(entry.location, assetType);
    }
    return {};
}

void TextResourcesAPI::LoadResourceLocations()
{
    // The locators are recorded before the waits, so a change during them makes the next lookup
    // rebuild the table.
    _builtFrom.clear();
    for (const auto& locator : Content::ResourceLocators())
        _builtFrom.push_back(locator.get());
    auto fonts = Content::LoadResourceLocationsAsync("text_fonts");
    auto sprites = Content::LoadResourceLocationsAsync("text_sprites");
    {
        LoadingScope loading(_isLoading);
        fonts.WaitForCompletion();
        sprites.WaitForCompletion();
    }
    _locations = std::make_unique<Lookup>();
    _locations->reserve(fonts.Result().size() + sprites.Result().size());
    // The order settles name clashes: a font keeps the name over a material, and both keep it over
    // a sprite.
    AddLocations(fonts.Result(), TypeNameOf<engine::text::FontAsset>(), kAssetExtension, "engine.text.FontAsset");
    AddLocations(fonts.Result(), TypeNameOf<engine::text::Material>(), kMaterialExtension, "engine.text.Material");
    AddLocations(sprites.Result(), TypeNameOf<engine::text::SpriteAsset>(), kAssetExtension, "engine.text.SpriteAsset");
    // Released after the last use of the results; the table entries hold their own location
    // pointers.
    fonts.Release();
    sprites.Release();
}

void TextResourcesAPI::AddLocations(const LocationList& locations, const std::string& assetType,
    std::string_view requiredExtension, const char* requiredTypeName)
{
    for (const auto& location : locations) {
        if (!location || location->ResourceType().Name() != assetType)
            continue;
        if (!HasExtension(location->PrimaryKey(), requiredExtension))
            continue;
        std::string name(FileNameWithoutExtension(location->PrimaryKey()));
        auto& bucket = (*_locations)[NameKey(name)];
        auto taken = std::find_if(bucket.begin(), bucket.end(), [&](const Entry& e) { return e.name == name; });
        // The first location registered under a name stays, and later ones are logged and dropped.
        if (taken != bucket.end()) {
            engine::Log::Error("Trying to register multiple font assets: " + std::string(location->PrimaryKey()) + " - "
                + location->ResourceType().Name() + ". Required type: " + requiredTypeName);
            continue;
        }
        bucket.push_back({std::move(name), location});
    }
}

engine::Ref<engine::Object> TextResourcesAPI::LoadAddressableAsset(
    const ResourceLocationPtr& location, const std::string& assetType)
{
    LoadingScope loading(_isLoading);
    auto handle = Content::LoadAssetByLocation(location, ResourceType(assetType));
    // The handle is stored before the wait, so ReleaseOperations can still release it if waiting
    // throws. Repeated loads of one asset add a handle each time.
    _operations.push_back(handle);
    handle.WaitForCompletion();
    return handle.Convert<engine::Object>().Result();
}

void TextResourcesAPI::ReleaseOperations()
{
    for (const auto& handle : _operations)
        if (handle.IsValid())
            handle.Release();
    _operations.clear();
}

} // namespace GameCore
