#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/gui/GuiStyle.h"

namespace engine::gui {

struct DrawnLabel {
    std::string text;
    // Screen pixels, origin at the top-left corner.
    Rect rect;
    GuiStyle style;
};

} // namespace engine::gui
