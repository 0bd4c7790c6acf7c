/*
 * Hands out materials that pair a base material with a font's atlas, building a copy only on a
 * cache miss. GetMaterial rejects bad input, returns the parent when it already fits, and
 * otherwise looks up the pair of parent and atlas, whose entry holds one slot per effect. A
 * grey-scale copy has its colours rewritten once, when it is made, so later hits cost only the
 * lookup. ClearCache ends the life of the copies and tells listeners, which may call straight back
 * into GetMaterial.
 */
#include "ScriptsGameCore/Localization/FontMaterialCache.h"

#include <functional>
#include <string>

#include "engine/core/Log.h"

namespace GameCore {

using engine::Color;
using engine::Ref;
using engine::text::FontAsset;
using engine::text::Material;

namespace {

// Compared with a squared distance, so a single channel may be off by about 0.00001 before the
// colour stops counting as white.
constexpr double kWhiteDistance = 0.0000000001;

bool IsWhite(Color c)
{
    const double dr = c.r - 1.0, dg = c.g - 1.0, db = c.b - 1.0, da = c.a - 1.0;
    return dr * dr + dg * dg + db * db + da * da < kWhiteDistance;
}

} // namespace

// Hashes the same two identities that Key's equality compares, so equal keys hash alike. The
// shifts make the order of the two matter.
std::size_t FontMaterialCache::KeyHash::operator()(const Key& key) const noexcept
{
    const std::size_t a = std::hash<const void*>()(key.parent.Identity());
    const std::size_t b = std::hash<const void*>()(key.atlas.Identity());
    return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}

FontMaterialCache::State::State()
    : FaceColor(Material::PropertyToID("_FaceColor"))
    , OutlineColor(Material::PropertyToID("_OutlineColor"))
    , UnderlayColor(Material::PropertyToID("_UnderlayColor"))
{
    engine::Log::Info("[FontMaterialCache] Initialize");
}

FontMaterialCache::State& FontMaterialCache::Cache()
{
    static State state;
    return state;
}

Ref<Material> FontMaterialCache::GetMaterial(
    const Ref<Material>& parent, const Ref<FontAsset>& font, ETextEffect effectType)
{
    State& state = Cache();
    Material* parentMaterial = parent.Get();
    FontAsset* fontAsset = font.Get();
    if (!parentMaterial || !fontAsset)
        return {};
    const auto slot = static_cast<std::size_t>(effectType);
    // Must come before the slot is used: the array has two slots, so an effect of 2 (Count) would
    // index past its end.
    if (effectType != ETextEffect::Normal && effectType != ETextEffect::GrayScale) {
        engine::Log::Error("[FontMaterialCache] Unknown text effect " + std::to_string(static_cast<int>(effectType)));
        return {};
    }
    const Ref<engine::Texture2D> atlas = fontAsset->AtlasTexture();
    // Only Normal may share the parent. GrayScale rewrites colours, and doing that on the parent
    // would grey every text using it.
    if (effectType == ETextEffect::Normal && parentMaterial->MainTexture() == atlas)
        return parent;

    Slots& slots = state._fontMaterialCache[Key {parent, atlas}];
    if (slots[slot])
        return slots[slot];

    const std::string name = MaterialName(fontAsset->GetName(), parentMaterial->GetName());
    Ref<Material> made = Material::CopyOf(*parentMaterial);
    made->SetName(name);
    engine::Log::Info("[FontMaterialCache] Create new material: " + name);
    made->SetMainTexture(atlas);
    slots[slot] = made;

    if (effectType == ETextEffect::GrayScale) {
        // The grey weights add up to 1, so white would stay white and the write is skipped.
        if (!IsWhite(made->GetColor(state.FaceColor)))
            GrayOutColor(*made, state.FaceColor);
        if (made->IsKeywordEnabled("OUTLINE_ON"))
            GrayOutColor(*made, state.OutlineColor);
        if (made->IsKeywordEnabled("UNDERLAY_ON"))
            GrayOutColor(*made, state.UnderlayColor);
    }
    return made;
}

void FontMaterialCache::GrayOutColor(Material& material, int property)
{
    material.SetColor(property, GrayOut(material.GetColor(property)));
}

Color FontMaterialCache::GrayOut(Color color)
{
    // Pure red (1, 0, 0) becomes 0.299 in all three channels. Alpha has weight zero here and
    // passes through unchanged.
    const float y = 0.299f * color.r + 0.587f * color.g + 0.114f * color.b + 0.0f * color.a;
    return Color {y, y, y, color.a};
}

void FontMaterialCache::ClearCache()
{
    State& state = Cache();
    engine::Log::Info("[FontMaterialCache] Clear Cache");
    for (auto& [key, slots] : state._fontMaterialCache) {
        for (auto& material : slots) {
            if (material)
                engine::Object::Destroy(material.Get());
        }
    }
    state._fontMaterialCache.clear();
    // Raised after the map is emptied, because a listener that asks for a material adds entries
    // again. Raised earlier, it could be given a destroyed material or change the map during the
    // loop.
    Cleared().Invoke();
}

engine::Event<>& FontMaterialCache::Cleared()
{
    // Apart from the cache's state, so listening does not set the cache up.
    static engine::Event<> cleared;
    return cleared;
}

std::string FontMaterialCache::MaterialName(const std::string& fontName, const std::string& materialName)
{
    // "Main-Bold" with "Base-Outline" gives "Main-Outline", and "Main" with "Base" gives
    // "Main-Base". A font name starting with '-' is kept whole.
    const std::size_t fontDash = fontName.find('-');
    const std::string fontPart
        = fontDash != std::string::npos && fontDash >= 1 ? fontName.substr(0, fontDash) : fontName;
    const std::size_t materialDash = materialName.find('-');
    const std::string materialPart
        = materialDash != std::string::npos ? materialName.substr(materialDash) : "-" + materialName;
    return fontPart + materialPart;
}

} // namespace GameCore
