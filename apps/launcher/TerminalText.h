#pragma once
// Text from content made safe to print on a terminal, and measured and cut for it.
//
// Nothing from content reaches the terminal as it came: escape sequences (CSI, OSC and the other
// string controls, in their 7-bit and 8-bit forms) are removed whole, every other control
// character except the line break is removed (a tab becomes a space), and bytes that are not
// valid UTF-8 become U+FFFD, so the terminal only ever receives printable characters and our own
// sequences. Widths are display columns: East Asian wide and full-width characters take two,
// combining marks and format characters none.
//
//     auto clean = TerminalText::Clean(announcement);
//     auto wrapped = TerminalText::Wrap(clean.text, 80, 20, clean.cut);
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

class TerminalText {
public:
    // Far more than any terminal shows; a text of several megabytes is cut here, once.
    static constexpr std::size_t kMaxCleanBytes = 64 * 1024;
    static constexpr std::string_view kEllipsis = "\u2026";

    struct Cleaned {
        std::string text;
        // The text went on past kMaxCleanBytes.
        bool cut = false;
    };
    struct Wrapped {
        std::vector<std::string> lines;
        bool cut = false;
    };

    // Safe text: printable characters and '\n' only, valid UTF-8.
    static Cleaned Clean(std::string_view text, std::size_t maxBytes = kMaxCleanBytes);
    // Safe text as lines of at most `width` columns, broken at spaces where possible, at most
    // `maxLines` of them; when the text goes on (or `alreadyCut`), the last line ends in "…".
    static Wrapped Wrap(std::string_view safeText, int width, int maxLines, bool alreadyCut = false);
    // Safe text on one line (line breaks become spaces) of at most `width` columns, ending in "…"
    // when cut.
    static std::string Fit(std::string_view safeText, int width, bool alreadyCut = false);
    // The same keeping the end of the text: it begins with "…" when the start is cut off.
    static std::string FitEnd(std::string_view safeText, int width);
    // Display columns of safe text.
    static int Width(std::string_view safeText);
    static int CodepointWidth(char32_t c);
};

} // namespace launcher
