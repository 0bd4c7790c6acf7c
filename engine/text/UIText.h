#pragma once
// A UI text of the text renderer: the string, whether it is read as rich text (tags such as
// <b> and <sprite name="coin"> are markup), a font size, its font and the material it draws with.
// Glyphs are not rasterised; what would be drawn is readable (string, font, material, colour).
//
// Materials: the shared material is what the text draws with and may be shared by many texts;
// FontMaterial() gives the text a copy of its own on first use (later changes touch this text only).
// Setting a font keeps the current material when its main texture is the new font's atlas, else
// the text takes the font's own material. A text that has no font when it awakes takes the default
// font of the text settings (through Resources).
#include <string>

#include "engine/core/Ref.h"
#include "engine/text/FontAsset.h"
#include "engine/text/Material.h"
#include "engine/ui/Graphic.h"

namespace engine::text {

class UIText : public ui::Graphic {
public:
    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    bool RichText() const { return richText_; }
    void SetRichText(bool value) { richText_ = value; }
    float FontSize() const { return fontSize_; }
    void SetFontSize(float size) { fontSize_ = size; }

    Ref<FontAsset> Font() const { return font_; }
    void SetFont(Ref<FontAsset> font);

    Ref<text::Material> FontSharedMaterial() const { return sharedMaterial_; }
    void SetFontSharedMaterial(Ref<text::Material> material) { sharedMaterial_ = material; }
    // The text's own material, copied from the shared one on first use.
    Ref<text::Material> FontMaterial();
    void SetFontMaterial(Ref<text::Material> material) { sharedMaterial_ = material; }

    // The text without its rich-text tags (the text itself when rich text is off).
    std::string ParsedText() const;

    // Serialized fields: those of Graphic, text, richText, fontSize.
    static void RegisterFields(FieldTable<UIText>& table);

protected:
    void Awake() override;

private:
    std::string text_;
    bool richText_ = true;
    float fontSize_ = 36;
    Ref<FontAsset> font_;
    Ref<text::Material> sharedMaterial_;
    Ref<text::Material> ownMaterial_;
};

// Registers the text component and asset types, so content can name them in any program.
void RegisterTextTypes();

} // namespace engine::text
