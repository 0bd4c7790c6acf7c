/*
 * Looks sprites up by name and builds the sheet texture from the size fields, on construction and
 * again after each deserialisation.
 */
#include "engine/text/SpriteAsset.h"

#include <algorithm>

#include "engine/content/ContentError.h"

GC_REGISTER_CONFIG(engine::text::SpriteAsset)

namespace engine::text {

// Running the hook here gives an asset that was never deserialised a 256 by 256 sheet, from the
// field defaults.
SpriteAsset::SpriteAsset() { OnAfterDeserialize(); }

int SpriteAsset::IndexOf(const std::string& spriteName) const
{
    auto it = std::find(sprites.begin(), sprites.end(), spriteName);
    return it == sprites.end() ? -1 : static_cast<int>(it - sprites.begin());
}

void SpriteAsset::OnAfterDeserialize()
{
    if (sheetWidth <= 0 || sheetHeight <= 0 || sheetWidth > 16384 || sheetHeight > 16384)
        throw content::ContentError("Sprite asset '" + GetName() + "': the sheet size must be 1 to 16384 a side");
    sheet_ = std::make_unique<Texture2D>(sheetWidth, sheetHeight, TextureFormat::RGBA32, GetName() + " Sheet");
}

} // namespace engine::text
