#pragma once
// The keys of the keyboard the system reads, and the control paths that bindings name them by
// ("<Keyboard>/escape", "<Keyboard>/a", "<Keyboard>/1", "<Keyboard>/upArrow").
#include <optional>
#include <string>
#include <string_view>

namespace engine::input {

// clang-format off
enum class Key {
    Escape, Enter, Space, Tab, Backspace, Up, Down, Left, Right,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12
};
// clang-format on
inline constexpr int kKeyCount = static_cast<int>(Key::F12) + 1;

// The key a control path names; none for another device, an unknown control or a malformed path.
// The device and control names are matched without regard to case, as authored bindings vary.
std::optional<Key> KeyFromControlPath(std::string_view path);
// The canonical path of a key: "<Keyboard>/" followed by its control name.
std::string ControlPathOf(Key key);
// The control name alone ("escape", "upArrow", "a", "1", "f5").
std::string_view ControlNameOf(Key key);

} // namespace engine::input
