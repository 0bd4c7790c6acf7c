#pragma once
// The immediate-mode GUI that behaviours draw with in OnGUI. Nothing is rasterised: each frame's
// GUI pass collects the labels drawn in it, and once the pass ends they become the record that
// DrawnLabels returns (the launcher's terminal shows them; tests read them). A frame whose GUI
// pass draws nothing leaves the record empty.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/gui/DrawnLabel.h"
#include "engine/gui/GuiStyle.h"

namespace engine::gui {

class Gui {
public:
    // Draws a label in `screenRect` (pixels, origin top-left). Only during the GUI pass of a frame
    // of a running engine; elsewhere it logs an error and draws nothing.
    static void Label(Rect screenRect, std::string text, const GuiStyle& style = {});

    // The labels of the last completed GUI pass, in the order they were drawn; empty without a
    // running engine.
    static const std::vector<DrawnLabel>& DrawnLabels();
};

} // namespace engine::gui
