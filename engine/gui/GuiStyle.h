#pragma once
// How an immediate-mode label is drawn.
#include "engine/core/Math.h"
#include "engine/ui/LayoutGroup.h"

namespace engine::gui {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

struct GuiStyleState {
    Color textColor = Color::Black();
};

struct GuiStyle {
    // 0 means the default size.
    int fontSize = 0;
    FontStyle fontStyle = FontStyle::Normal;
    GuiStyleState normal;
    ui::TextAnchor alignment = ui::TextAnchor::UpperLeft;
};

} // namespace engine::gui
