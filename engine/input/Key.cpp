/*
 * Translates between key values and their text control paths, with one name table serving both
 * directions. A name's position in the table is the enum's value, so the two must keep the same
 * order and length. Parsing ignores case, while output uses the table's own spelling.
 */
#include "engine/input/Key.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine::input {
namespace {

constexpr std::string_view kDevice = "<Keyboard>/";

// clang-format off
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "escape", "enter", "space", "tab", "backspace", "upArrow", "downArrow", "leftArrow", "rightArrow",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t",
    "u", "v", "w", "x", "y", "z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"
};
// clang-format on

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // The size test comes first because std::equal reads as many characters from b as a holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::optional<Key> KeyFromControlPath(std::string_view path)
{
    // At exactly 11 characters the path is the bare prefix and names no control.
    if (path.size() <= kDevice.size() || !EqualsIgnoringCase(path.substr(0, kDevice.size()), kDevice))
        return std::nullopt;
    std::string_view control = path.substr(kDevice.size());
    // The matching index is the key: "a" sits at 9, which is Key::A.
    for (int i = 0; i < kKeyCount; ++i)
        if (EqualsIgnoringCase(control, kNames[static_cast<std::size_t>(i)]))
            return static_cast<Key>(i);
    return std::nullopt;
}

std::string_view ControlNameOf(Key key)
{
    auto index = static_cast<std::size_t>(key);
    return index < kNames.size() ? kNames[index] : std::string_view {};
}

std::string ControlPathOf(Key key) { return std::string(kDevice) + std::string(ControlNameOf(key)); }

} // namespace engine::input
