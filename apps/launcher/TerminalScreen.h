#pragma once
// Draws ScreenFrames on an interactive terminal: the cursor hidden, each frame drawn from the
// top-left corner over the previous one, every line cleared to its end and what lies below the
// frame cleared, the focused span in reverse video. A frame equal to the one on the screen is not
// drawn again; a new size clears the whole screen first. The cursor rests on the line below the
// frame, so whatever is printed after the run appears under it.
#include <ostream>

#include "apps/launcher/ScreenFrame.h"

namespace launcher {

class TerminalScreen {
public:
    explicit TerminalScreen(std::ostream& out) : out_(out) { }

    // True when it drew (the frame or the size changed since the last draw).
    bool Draw(const ScreenFrame& frame, int columns, int rows);
    // The next Draw redraws everything (after the terminal was given back and taken again).
    void Invalidate() { drawn_ = false; }

private:
    std::ostream& out_;
    bool drawn_ = false;
    ScreenFrame last_;
    int columns_ = 0;
    int rows_ = 0;
};

} // namespace launcher
