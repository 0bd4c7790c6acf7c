#pragma once
// A sprite sheet of the text renderer, for inline images in rich text: the names of its sprites and
// the size of its sheet texture.
//
// Content form: {"type": "engine.text.SpriteAsset", "fields": {"sprites": ["coin", "gem"],
//   "sheetWidth": 256, "sheetHeight": 256}}
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ConfigAsset.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"

namespace engine::text {

class SpriteAsset : public content::ConfigAsset {
public:
    SpriteAsset();

    const std::vector<std::string>& Sprites() const { return sprites; }
    // The index of a sprite by name; -1 when the sheet has none of that name.
    int IndexOf(const std::string& spriteName) const;
    Ref<Texture2D> SheetTexture() const { return Ref<Texture2D>(sheet_.get()); }

    void OnAfterDeserialize() override;

private:
    std::vector<std::string> sprites;
    int sheetWidth = 256;
    int sheetHeight = 256;
    GC_JSON_FIELDS_INTRUSIVE(SpriteAsset, sprites, sheetWidth, sheetHeight)

    std::unique_ptr<Texture2D> sheet_;
};

} // namespace engine::text
