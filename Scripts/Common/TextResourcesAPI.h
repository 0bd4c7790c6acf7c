#pragma once
// The resources hook that serves the text renderer's assets from the content system: its settings
// (address "Text Settings"), fonts and their materials (label "text_fonts") and sprite assets
// (label "text_sprites"). Every other request goes to the engine's default; a font, sprite or
// material request that the lookup cannot serve gives none (no fallback to the default).
//
// Fonts, materials and sprite assets are found by the file name of the requested path (without
// folder and extension), hashed as the text renderer hashes names; names whose hashes collide are
// told apart by the name itself. The lookup is built at the first such request and built again
// whenever the content system's locators have changed since (a catalog update that adds a font, or
// a lookup made before the content system was ready). Every load blocks until the content system
// has the asset, and its handle is kept until ReleaseOperations. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/content/IResourceLocator.h"
#include "engine/content/ResourceLocation.h"
#include "engine/text/Resources.h"

namespace GameCore {

class TextResourcesAPI : public engine::text::ResourcesHook {
public:
    static constexpr const char* kAssetExtension = ".asset";
    static constexpr const char* kMaterialExtension = ".mat";

    TextResourcesAPI();

    engine::Ref<engine::Object> Load(const std::string& path, std::type_index systemTypeInstance) override;
    // Releases every kept load handle.
    void ReleaseOperations();

    // The text renderer's name hash: (hash * 33) ^ c over the UTF-16 code units, from 0.
    static std::int32_t NameKey(std::string_view name);

private:
    struct Entry {
        std::string name;
        engine::content::ResourceLocationPtr location;
    };
    using Lookup = std::unordered_map<std::int32_t, std::vector<Entry>>;

    engine::Ref<engine::Object> LoadSettings(const std::string& path);
    void LoadResourceLocations();
    void AddLocations(const engine::content::LocationList& locations, const std::string& assetType,
        std::string_view requiredExtension, const char* requiredTypeName);
    engine::Ref<engine::Object> LoadAssetFromLocation(const std::string& path, const std::string& assetType);
    engine::Ref<engine::Object> LoadAddressableAsset(
        const engine::content::ResourceLocationPtr& location, const std::string& assetType);
    // Whether the content system's locators are the ones the lookup was built from.
    bool LocatorsUnchanged() const;

    engine::content::ResourceLocationPtr _settingsLocation;
    bool _isLoading = false;
    std::unique_ptr<Lookup> _locations;
    std::vector<const engine::content::IResourceLocator*> _builtFrom;
    std::vector<engine::content::AsyncOperationHandle<>> _operations;
};

} // namespace GameCore
