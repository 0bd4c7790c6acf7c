#pragma once
// The text renderer's settings asset: where its fonts, materials and sprite assets are found (the
// resource paths they are requested under) and the defaults a text takes when it names none.
// The renderer requests it through Resources by this type, under the path "Text Settings".
//
// Content form: {"type": "engine.text.TextSettings", "fields": {"defaultFontAssetName": "Alpha",
//   "defaultFontAssetPath": "Fonts & Materials/", "defaultSpriteAssetPath": "Sprite Assets/",
//   "defaultFontSize": 36}}
#include <string>

#include "engine/content/ConfigAsset.h"
#include "engine/core/Ref.h"

namespace engine::text {

class FontAsset;

class TextSettings : public content::ConfigAsset {
public:
    static constexpr const char* kResourcePath = "Text Settings";

    // The settings of this engine, requested through Resources once and kept; none when no load
    // served them (asked again at the next call).
    static Ref<TextSettings> Instance();
    // The default font, requested through Resources by the default path and name.
    static Ref<FontAsset> DefaultFont();

    std::string defaultFontAssetName;
    std::string defaultFontAssetPath = "Fonts & Materials/";
    std::string defaultSpriteAssetPath = "Sprite Assets/";
    float defaultFontSize = 36;
    GC_JSON_FIELDS_INTRUSIVE(
        TextSettings, defaultFontAssetName, defaultFontAssetPath, defaultSpriteAssetPath, defaultFontSize)
};

} // namespace engine::text
