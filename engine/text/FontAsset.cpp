/*
 * Checks a font's stored fields, then builds its atlas texture and a material bound to that atlas.
 * The constructor runs the same step, so a font made with the default fields already has both.
 */
#include "engine/text/FontAsset.h"

#include "engine/content/ContentError.h"

GC_REGISTER_CONFIG(engine::text::FontAsset)

namespace engine::text {

FontAsset::FontAsset() { OnAfterDeserialize(); }

void FontAsset::OnAfterDeserialize()
{
    if (atlasWidth <= 0 || atlasHeight <= 0 || atlasWidth > 16384 || atlasHeight > 16384)
        throw content::ContentError("Font '" + GetName() + "': the atlas size must be 1 to 16384 a side");
    if (pointSize <= 0)
        throw content::ContentError("Font '" + GetName() + "': the point size must be positive");
    atlas_ = std::make_unique<Texture2D>(atlasWidth, atlasHeight, TextureFormat::R8, GetName() + " Atlas");
    auto made = content::ConfigRegistry::Create("engine.text.Material", material, GetName() + " Material");
    // The cast is unchecked and relies on the registered type name above producing a text
    // Material. Ownership passes from the registry's result to material_.
    material_.reset(static_cast<text::Material*>(made.release()));
    material_->SetMainTexture(Ref<Texture2D>(atlas_.get()));
}

} // namespace engine::text
