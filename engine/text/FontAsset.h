#pragma once
// A font of the text renderer: its face name, point size and line height, an atlas texture of the
// given size and the material it draws with (bound to that atlas). Glyphs are not rasterised; the
// atlas holds no pixels that matter, but its identity and size do (materials are matched to it).
//
// Content form: {"type": "engine.text.FontAsset", "fields": {"faceName": "Alpha",
//   "pointSize": 36, "lineHeight": 44, "atlasWidth": 512, "atlasHeight": 512,
//   "material": {"shader": "Distance Field", "colors": {...}, "keywords": [...]}}}
#include <memory>
#include <string>

#include "engine/content/ConfigAsset.h"
#include "engine/render/Texture2D.h"
#include "engine/text/Material.h"

namespace engine::text {

class FontAsset : public content::ConfigAsset {
public:
    FontAsset();

    const std::string& FaceName() const { return faceName; }
    float PointSize() const { return pointSize; }
    float LineHeight() const { return lineHeight; }
    Ref<Texture2D> AtlasTexture() const { return Ref<Texture2D>(atlas_.get()); }
    // The font's own material, whose main texture is the atlas.
    Ref<text::Material> Material() const { return Ref<text::Material>(material_.get()); }

    void OnAfterDeserialize() override;

private:
    std::string faceName;
    float pointSize = 36;
    float lineHeight = 44;
    int atlasWidth = 512;
    int atlasHeight = 512;
    nlohmann::ordered_json material = nlohmann::ordered_json::object();
    GC_JSON_FIELDS_INTRUSIVE(FontAsset, faceName, pointSize, lineHeight, atlasWidth, atlasHeight, material)

    std::unique_ptr<Texture2D> atlas_;
    std::unique_ptr<text::Material> material_;
};

} // namespace engine::text
