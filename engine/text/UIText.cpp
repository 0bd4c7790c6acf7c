/*
 * Keeps a text's font and material in step and strips markup from its string. Awake fills in a
 * missing font through SetFont, which also picks the material. FontMaterial then swaps the shared
 * material for a private copy, so both material fields hold the same Ref until another one is set.
 */
#include "engine/text/UIText.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/text/SpriteAsset.h"
#include "engine/text/TextSettings.h"

GC_REGISTER_COMPONENT(engine::text::UIText)

namespace engine::text {

void UIText::RegisterFields(FieldTable<UIText>& table)
{
    table.Inherit<ui::Graphic>()
        .Field("text", &UIText::text_)
        .Field("richText", &UIText::richText_)
        .Field("fontSize", &UIText::fontSize_);
}

void UIText::Awake()
{
    if (!font_)
        SetFont(TextSettings::DefaultFont());
}

void UIText::SetFont(Ref<FontAsset> font)
{
    font_ = font;
    // Clearing the font leaves the current material in place.
    if (!font)
        return;
    text::Material* current = sharedMaterial_.Get();
    if (!current || current->MainTexture() != font->AtlasTexture())
        sharedMaterial_ = font->Material();
}

Ref<text::Material> UIText::FontMaterial()
{
    // Once another shared material has been set, the old copy no longer matches and a fresh one is
    // made from the new material.
    if (ownMaterial_ && ownMaterial_ == sharedMaterial_)
        return ownMaterial_;
    if (!sharedMaterial_)
        return {};
    ownMaterial_ = text::Material::CopyOf(*sharedMaterial_);
    sharedMaterial_ = ownMaterial_;
    return ownMaterial_;
}

std::string UIText::ParsedText() const
{
    if (!richText_)
        return text_;
    std::string out;
    // Once a '<' has no '>' after it, no later one has either: searching again from every '<'
    // would take quadratic time on a long text full of them.
    bool closesLeft = true;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == '<' && closesLeft) {
            auto close = text_.find('>', i);
            if (close != std::string::npos) {
                // The loop's increment then steps past the '>', so "a<b>c" gives "ac", while "1 <
                // 2" is kept whole.
                i = close;
                continue;
            }
            closesLeft = false;
        }
        out += text_[i];
    }
    return out;
}

void RegisterTextTypes()
{
    ComponentRegistry::Register<UIText>();
    content::ConfigRegistry::Register<Material>();
    content::ConfigRegistry::Register<FontAsset>();
    content::ConfigRegistry::Register<SpriteAsset>();
    content::ConfigRegistry::Register<TextSettings>();
}

} // namespace engine::text
