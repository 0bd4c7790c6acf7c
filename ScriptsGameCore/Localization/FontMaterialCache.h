#pragma once
// Materials for drawing a font with a text effect. A font draws with a material bound to its own
// atlas, so a text that changes font needs a material for the new atlas: one is made from the
// text's base material once per (base material, atlas, effect) and shared by every text that uses
// that combination. The normal effect on a font whose atlas already is the base material's texture
// uses the base material itself.
//
// The cache is process-wide and main-thread only. Its materials live until ClearCache, which
// destroys them and then raises Cleared, so a text drawing with one of them can take a fresh
// material at once instead of keeping a destroyed one.
#include <array>
#include <cstddef>
#include <unordered_map>

#include "ScriptsGameCore/Localization/ETextEffect.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"
#include "engine/text/FontAsset.h"
#include "engine/text/Material.h"

namespace GameCore {

class FontMaterialCache {
public:
    FontMaterialCache() = delete;

    // The material to draw `font` with `effectType`, made from `parent` on first need (named after
    // the font and the parent, its main texture the font's atlas, grey-scaled for GrayScale). None
    // without a parent or a font, and for an effect outside Normal and GrayScale (error logged).
    static engine::Ref<engine::text::Material> GetMaterial(const engine::Ref<engine::text::Material>& parent,
        const engine::Ref<engine::text::FontAsset>& font, ETextEffect effectType);
    // The colour's luminance in red, green and blue; alpha kept.
    static engine::Color GrayOut(engine::Color color);
    // Destroys every cached material and empties the cache.
    static void ClearCache();
    // Raised by ClearCache once the cached materials are destroyed.
    static engine::Event<>& Cleared();

    // The name of a material made for `fontName` from `materialName`: the font's name up to its
    // first '-' (the whole name when it has none, or starts with it) followed by the material's
    // name from its first '-' ("-" and the whole name when it has none).
    static std::string MaterialName(const std::string& fontName, const std::string& materialName);

private:
    struct Key {
        engine::Ref<engine::text::Material> parent;
        engine::Ref<engine::Texture2D> atlas;
        bool operator==(const Key& other) const
        {
            return parent.Identity() == other.parent.Identity() && atlas.Identity() == other.atlas.Identity();
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };
    using Slots = std::array<engine::Ref<engine::text::Material>, static_cast<std::size_t>(ETextEffect::Count)>;

    // Set up on first use.
    struct State {
        State();
        std::unordered_map<Key, Slots, KeyHash> _fontMaterialCache;
        int FaceColor;
        int OutlineColor;
        int UnderlayColor;
    };
    static State& Cache();
    static void GrayOutColor(engine::text::Material& material, int property);
};

} // namespace GameCore
