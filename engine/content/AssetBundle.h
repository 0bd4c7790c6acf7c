#pragma once
// Our bundle file format and a loaded bundle.
//
//   bytes 0-6   kSignature "GCBUNDL"         (what IsPlainBundle tests)
//   byte  7     format version '1'
//   bytes 8-11  index length N, little endian
//   N bytes     index: JSON {"name":..,"assets":[{"key","kind","type","offset","size"}]}
//   payload     asset bytes; offsets are relative to the payload's start
//
// A bundle owns the objects loaded from it: Unload(true) destroys them (a template tree
// taken from an unloaded bundle tests false through its Ref afterwards).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine::content {

enum class AssetKind : std::uint8_t { Template, Text, Bytes, Config, Scene };

std::string_view AssetKindName(AssetKind kind);
// Throws BundleError for an unknown name.
AssetKind ParseAssetKind(std::string_view name);

struct BundleAssetInfo {
    std::string key; // the asset's internal id in the catalog
    AssetKind kind = AssetKind::Bytes;
    std::string type; // ResourceType name of the object it loads as
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// One asset to write into a bundle.
struct BundleAssetSource {
    std::string key;
    AssetKind kind = AssetKind::Bytes;
    std::string type;
    std::string bytes;
};

class AssetBundle {
public:
    static constexpr std::string_view kSignature = "GCBUNDL";
    static constexpr char kFormatVersion = '1';
    static constexpr std::size_t kHeaderSize = 12;

    // True when the data holds more than 7 bytes and its first 8, read as ASCII, begin with the
    // signature.
    static bool IsPlainBundle(std::span<const std::byte> bytes);
    static bool IsPlainBundle(std::string_view bytes);

    // The bundle file for `assets`.
    static std::string Build(std::string_view name, const std::vector<BundleAssetSource>& assets);

    // None when the bytes are no loadable bundle; `whyNot` (if given) then says why.
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::string bytes, std::string* whyNot = nullptr);
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& path, std::string* whyNot = nullptr);

    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;
    ~AssetBundle();

    const std::string& Name() const { return name_; }
    const std::vector<BundleAssetInfo>& Assets() const { return assets_; }
    const BundleAssetInfo* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // The stored bytes of one asset.
    std::string_view Bytes(const BundleAssetInfo& info) const;

    // The object of the asset `key`, made on first use and kept until Unload: the same Ref for
    // every call. Throws BundleError when the bundle has no such asset, ContentError when the
    // asset's bytes do not make an object of its kind.
    Ref<Object> LoadAsset(std::string_view key);
    // Whether LoadAsset made the object already.
    bool IsLoaded(std::string_view key) const;

    // Drops the bundle's data; with `unloadAllLoadedObjects` also destroys every object loaded
    // from it. A second call does nothing.
    void Unload(bool unloadAllLoadedObjects);
    bool IsUnloaded() const { return unloaded_; }

private:
    AssetBundle() = default;

    std::string name_;
    std::string data_;
    std::size_t payloadOffset_ = 0;
    std::vector<BundleAssetInfo> assets_;
    std::unordered_map<std::string_view, std::size_t> byKey_;
    std::unordered_map<std::string, Ref<Object>> loaded_;
    std::vector<std::unique_ptr<Object>> owned_;
    bool unloaded_ = false;
};

} // namespace engine::content
