#pragma once
// Lays a UiSnapshot out as terminal lines. Elements whose rectangles share a height are one row
// (a dialog's buttons side by side) when they fit the width; a text of its own row wraps over as
// many lines as it needs, up to the screen; sliders are progress bars; buttons are "[1] Label"
// choices numbered in UiSnapshot::Choices order ("[-] Label" when they cannot be pressed). The
// GUI labels come first, then the canvases, and each dialog is a framed panel drawn over the
// middle of the screen. Everything is cut to the terminal's size.
#include <string>
#include <vector>

#include "apps/launcher/ScreenFrame.h"
#include "apps/launcher/UiSnapshot.h"

namespace launcher {

class ScreenComposer {
public:
    struct Size {
        int columns = 80;
        int rows = 24;
    };
    // Width of a --plain line.
    static constexpr int kPlainWidth = 240;

    // The full-screen picture; `focused` (a button or a field, may be null) is highlighted, a
    // focused field with a cursor after its text and a hint on the bottom line. It fills at most
    // rows - 1 lines, so the cursor can rest below it without scrolling.
    static ScreenFrame Compose(const UiSnapshot& snapshot, Size size, const engine::ui::Selectable* focused);
    // --plain: one item per GUI label row, per element of a canvas and per dialog.
    static std::vector<PlainItem> PlainItems(const UiSnapshot& snapshot, int width = kPlainWidth);
};

} // namespace launcher
