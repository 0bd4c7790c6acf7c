#pragma once
// A text label: the string shown, its font (named, as the content delivers it) and size.
#include <string>

#include "engine/ui/Graphic.h"

namespace engine::ui {

class Text : public Graphic {
public:
    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    const std::string& Font() const { return font_; }
    void SetFont(std::string font) { font_ = std::move(font); }
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size; }

    // Serialized fields: those of Graphic, text, font, fontSize.
    static void RegisterFields(FieldTable<Text>& table);

private:
    std::string text_;
    std::string font_;
    int fontSize_ = 14;
};

} // namespace engine::ui
