#pragma once
// Turns the bytes a terminal in raw mode sends into keys: arrows (ESC [ A and ESC O A forms), Tab
// and Shift-Tab, Enter (CR or LF, and the keypad's ESC O M), Escape, Backspace (DEL or BS), digits,
// other printable characters (one key per UTF-8 character), and everything else as Other. A lone
// ESC is Escape only once no more bytes follow it (Flush), since it also begins every sequence; a
// sequence or a character split between two reads is completed by the next.
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

struct TerminalKey {
    enum class Kind { Up, Down, Left, Right, Tab, BackTab, Enter, Escape, Backspace, Digit, Char, Other };

    Kind kind = Kind::Other;
    // Digit: 0 to 9.
    int digit = 0;
    // Char: the character, UTF-8 encoded.
    std::string text = {};

    bool operator==(const TerminalKey&) const = default;
};

class KeyDecoder {
public:
    std::vector<TerminalKey> Feed(std::string_view bytes);
    // No more bytes came: a pending lone ESC is Escape, a broken-off sequence or character is
    // dropped.
    std::vector<TerminalKey> Flush();
    bool HasPending() const { return !pending_.empty(); }

private:
    std::string pending_;
};

} // namespace launcher
