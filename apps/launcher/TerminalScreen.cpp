/*
 * Builds a whole frame with its escape sequences in one string and writes it in a single flush,
 * then keeps the frame and size so that an equal call returns early.
 */
#include "apps/launcher/TerminalScreen.h"

namespace launcher {

bool TerminalScreen::Draw(const ScreenFrame& frame, int columns, int rows)
{
    const bool resized = columns != columns_ || rows != rows_;
    if (drawn_ && !resized && frame == last_) {
        return false;
    }
    std::string out;
    if (!drawn_ || resized) {
        // Hide the cursor and start from an empty screen.
        out += "\033[?25l\033[2J";
    }
    out += "\033[H";
    for (const ScreenLine& line : frame.lines) {
        // append throws when its start lies past the text, so a reversed or overlong span is drawn
        // plain.
        if (line.highlightFrom != ScreenLine::kNone && line.highlightTo <= line.text.size()
            && line.highlightFrom <= line.highlightTo) {
            out.append(line.text, 0, line.highlightFrom);
            out += "\033[7m";
            out.append(line.text, line.highlightFrom, line.highlightTo - line.highlightFrom);
            out += "\033[27m";
            out.append(line.text, line.highlightTo);
        } else {
            out += line.text;
        }
        out += "\033[K\r\n";
    }
    // Removes rows left over from a taller previous frame.
    out += "\033[J";
    out_ << out << std::flush;
    last_ = frame;
    columns_ = columns;
    rows_ = rows;
    drawn_ = true;
    return true;
}

} // namespace launcher
