#pragma once
// A picture of the terminal: its lines of safe text, one of which may carry a highlighted span
// (the focused button), and the --plain form of the same state: one line per element.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace launcher {

struct ScreenLine {
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    std::string text;
    // Byte offsets of the highlighted span in `text`; kNone when there is none.
    std::size_t highlightFrom = kNone;
    std::size_t highlightTo = kNone;

    bool operator==(const ScreenLine&) const = default;
};

struct ScreenFrame {
    std::vector<ScreenLine> lines;

    bool operator==(const ScreenFrame&) const = default;
};

// One element (or one whole dialog) as a line of the --plain output.
struct PlainItem {
    std::uintptr_t key = 0;
    bool dialog = false;
    std::string line;
};

} // namespace launcher
