/*
 * Writes bundle files and loads them back into objects. Build lays out header, index and payload;
 * LoadFromMemory checks all three before it hands out a bundle, so later reads can rely on the
 * stored offsets. LoadAsset then finds an entry by key, makes its object from the payload bytes
 * and remembers it. Unload ends this for good: lookups find nothing and LoadAsset throws.
 */
#include "engine/content/AssetBundle.h"

#include <cstring>
#include <fstream>

#include "engine/content/AssetObjects.h"
#include "engine/content/ContentError.h"
#include "engine/json/Json.h"

namespace engine::content {

namespace {

// Indexed by the enum's value, so the order must match AssetKind. The names are also stored in
// bundle files.
constexpr std::string_view kKindNames[] = {"template", "text", "bytes", "config", "scene"};

std::uint32_t ReadU32(const char* p)
{
    std::uint32_t value = 0;
    // Starts at the highest byte: 2C 01 00 00 reads as 0x012C, which is 300. The unsigned cast
    // keeps bytes of 0x80 and above from being sign-extended into the upper bits.
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(p[i]);
    }
    return value;
}

void AppendU32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

} // namespace

std::string_view AssetKindName(AssetKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

AssetKind ParseAssetKind(std::string_view name)
{
    for (std::size_t i = 0; i < std::size(kKindNames); ++i) {
        if (kKindNames[i] == name) {
            return static_cast<AssetKind>(i);
        }
    }
    throw BundleError("Unknown asset kind \"" + std::string(name) + "\"");
}

bool AssetBundle::IsPlainBundle(std::span<const std::byte> bytes)
{
    // The signature alone is not enough; at least one byte must follow it.
    if (bytes.size() <= kSignature.size()) {
        return false;
    }
    return std::memcmp(bytes.data(), kSignature.data(), kSignature.size()) == 0;
}

bool AssetBundle::IsPlainBundle(std::string_view bytes)
{
    return IsPlainBundle(std::as_bytes(std::span(bytes.data(), bytes.size())));
}

std::string AssetBundle::Build(std::string_view name, const std::vector<BundleAssetSource>& assets)
{
    using engine::json::Json;
    Json list = Json::array();
    // Running payload position: assets of 10 and 20 bytes get offsets 0 and 10.
    std::uint64_t offset = 0;
    for (const auto& asset : assets) {
        Json entry = Json::object();
        entry["key"] = asset.key;
        entry["kind"] = AssetKindName(asset.kind);
        entry["type"] = asset.type;
        entry["offset"] = offset;
        entry["size"] = asset.bytes.size();
        list.push_back(std::move(entry));
        offset += asset.bytes.size();
    }
    Json index = Json::object();
    index["name"] = name;
    index["assets"] = std::move(list);
    // Serialized before any output because the header holds its length.
    const std::string indexText = engine::json::WriteCompact(index);

    std::string out;
    out.reserve(kHeaderSize + indexText.size() + offset);
    out.append(kSignature);
    out.push_back(kFormatVersion);
    AppendU32(out, static_cast<std::uint32_t>(indexText.size()));
    out.append(indexText);
    // Must follow the order of the loop above, or the recorded offsets would point at other
    // assets' bytes.
    for (const auto& asset : assets) {
        out.append(asset.bytes);
    }
    return out;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::string bytes, std::string* whyNot)
{
    const auto refuse = [whyNot](std::string reason) -> std::shared_ptr<AssetBundle> {
        if (whyNot) {
            *whyNot = std::move(reason);
        }
        return nullptr;
    };
    if (!IsPlainBundle(bytes)) {
        return refuse("the data does not begin with the bundle signature \"" + std::string(kSignature) + "\"");
    }
    // Guards the version and length reads below, and keeps the subtraction of the header size from
    // wrapping.
    if (bytes.size() < kHeaderSize) {
        return refuse("the data ends inside the bundle header");
    }
    if (bytes[kSignature.size()] != kFormatVersion) {
        return refuse("unsupported bundle format version");
    }
    const std::uint32_t indexSize = ReadU32(bytes.data() + 8);
    // With 40 bytes of data the index may take at most 28.
    if (indexSize > bytes.size() - kHeaderSize) {
        return refuse("the bundle index runs past the end of the data");
    }
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<AssetBundle> bundle(new AssetBundle());
    bundle->payloadOffset_ = kHeaderSize + indexSize;
    const std::uint64_t payloadSize = bytes.size() - bundle->payloadOffset_;
    // A parse error, an absent field, a wrong JSON type or an unknown kind all throw here and
    // become a refusal.
    try {
        const auto index = engine::json::Parse(std::string_view(bytes.data() + kHeaderSize, indexSize), "bundle index");
        bundle->name_ = index.at("name").get<std::string>();
        for (const auto& entry : index.at("assets")) {
            BundleAssetInfo info;
            info.key = entry.at("key").get<std::string>();
            info.kind = ParseAssetKind(entry.at("kind").get<std::string>());
            info.type = entry.at("type").get<std::string>();
            info.offset = entry.at("offset").get<std::uint64_t>();
            info.size = entry.at("size").get<std::uint64_t>();
            // Compared by subtraction because offset plus size could wrap around 64 bits. In a
            // payload of 100 bytes, offset 90 allows a size of up to 10.
            if (info.offset > payloadSize || info.size > payloadSize - info.offset) {
                return refuse("asset \"" + info.key + "\" lies outside the bundle data");
            }
            bundle->assets_.push_back(std::move(info));
        }
    } catch (const std::exception& error) {
        return refuse(std::string("the bundle index is invalid: ") + error.what());
    }
    // Moved only now, since the parsing above reads from bytes.
    bundle->data_ = std::move(bytes);
    // The map's keys are views into the strings in assets_, so it is filled once that vector has
    // stopped growing; a reallocation could leave them dangling. For a duplicate key emplace keeps
    // the first entry.
    for (std::size_t i = 0; i < bundle->assets_.size(); ++i) {
        bundle->byKey_.emplace(bundle->assets_[i].key, i);
    }
    return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& path, std::string* whyNot)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (whyNot) {
            *whyNot = "the file cannot be opened";
        }
        return nullptr;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return LoadFromMemory(std::move(bytes), whyNot);
}

AssetBundle::~AssetBundle() { Unload(true); }

const BundleAssetInfo* AssetBundle::Find(std::string_view key) const
{
    const auto it = byKey_.find(key);
    return it == byKey_.end() ? nullptr : &assets_[it->second];
}

std::string_view AssetBundle::Bytes(const BundleAssetInfo& info) const
{
    // The data is empty after Unload, so a nonzero position would make substr throw.
    if (unloaded_) {
        return {};
    }
    // A view into the bundle's own data, valid until Unload or the bundle's destruction.
    return std::string_view(data_).substr(payloadOffset_ + info.offset, info.size);
}

Ref<Object> AssetBundle::LoadAsset(std::string_view key)
{
    if (unloaded_) {
        throw BundleError("Bundle \"" + name_ + "\" is unloaded; cannot load \"" + std::string(key) + "\"");
    }
    const auto loaded = loaded_.find(std::string(key));
    // An entry whose object was destroyed elsewhere tests false, and the asset is made again.
    if (loaded != loaded_.end() && loaded->second) {
        return loaded->second;
    }
    const BundleAssetInfo* info = Find(key);
    if (!info) {
        throw BundleError("Bundle \"" + name_ + "\" holds no asset \"" + std::string(key) + "\"");
    }
    MadeAsset made = MakeAssetObject(*info, Bytes(*info));
    // Not every made object comes with ownership; one that does is kept alive by the bundle.
    if (made.owned) {
        owned_.push_back(std::move(made.owned));
    }
    loaded_[info->key] = made.object;
    return made.object;
}

bool AssetBundle::IsLoaded(std::string_view key) const
{
    const auto it = loaded_.find(std::string(key));
    return it != loaded_.end() && static_cast<bool>(it->second);
}

void AssetBundle::Unload(bool unloadAllLoadedObjects)
{
    if (unloaded_) {
        return;
    }
    // Set before anything is destroyed, so a nested Unload returns at once and a nested LoadAsset
    // throws.
    unloaded_ = true;
    if (unloadAllLoadedObjects) {
        for (auto& [key, object] : loaded_) {
            // Objects already destroyed elsewhere give null and are skipped.
            if (Object* live = object.Get()) {
                Object::DestroyImmediate(live);
            }
        }
        // Freed after the loop, which still works on these objects. Without unloadAllLoadedObjects
        // they stay here and live until the bundle is destroyed.
        owned_.clear();
    }
    loaded_.clear();
    // Cleared before assets_, whose strings its keys point into.
    byKey_.clear();
    assets_.clear();
    // The swap gives the memory back; clear() could keep the capacity.
    std::string().swap(data_);
}

} // namespace engine::content
