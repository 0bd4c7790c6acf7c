#pragma once
// The keyboard on the UI tree: a focus among the buttons that can be pressed and the input fields
// that can be typed into, moved by the arrow keys and Tab (Shift-Tab back); Enter presses the
// focused button, a digit the button or field shown with it; from a pipe, a line with a number (or
// a button's label, or the start of only one) presses that button, an empty line the focused one.
// Escape goes to the game (the hook). Presses are clicks through the UI event system at the
// centre, so whatever covers the button (a blocker behind a dialog) takes the click instead, as a
// tap there would; a click on a field selects it for typing.
//
// While a field has the focus, characters and digits are typed into it through the event system,
// Backspace takes its last character away, and Enter moves on to the next choice.
//
// The focus stays on its button while that is shown; it moves to the confirming button of a
// dialog that has just appeared, else to the first choice. With --yes, each dialog that appears
// (or shows something new) gets its confirming button pressed once, in the next input phase.
// Buttons are held weakly: one destroyed meanwhile is not pressed.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "apps/launcher/KeyDecoder.h"
#include "apps/launcher/UiSnapshot.h"

namespace launcher {

class UiNavigator {
public:
    struct Hooks {
        // Escape was pressed.
        std::function<void()> escape;
        // A button is about to be pressed: "[n] Label", with " (--yes)" for an automatic answer.
        std::function<void(const std::string&)> pressing;
    };

    UiNavigator(bool assumeYes, Hooks hooks) : assumeYes_(assumeYes), hooks_(std::move(hooks)) { }

    // After each read of the tree (before it is drawn).
    void Update(const UiSnapshot& snapshot);
    const engine::ui::Selectable* Focused() const { return focus_.Get(); }

    void Key(const TerminalKey& key);
    void Line(std::string_view line);
    // Presses what --yes picked; in the input phase.
    void PressPending();

    // A click at the centre of the button's or field's screen rectangle through the current event
    // system; false when there is no event system or it is not on a canvas.
    static bool Click(const engine::ui::Selectable& selectable);

private:
    void Press(std::size_t index, std::string_view how);
    // Typing into the focused field; false when the focus is no field.
    bool Type(const TerminalKey& key);
    void Move(int step);
    std::ptrdiff_t FocusIndex() const;

    bool assumeYes_;
    Hooks hooks_;
    std::vector<engine::Ref<engine::ui::Selectable>> choices_;
    std::vector<std::string> labels_;
    engine::Ref<engine::ui::Selectable> focus_;
    std::unordered_set<std::uintptr_t> shownDialogs_;
    // --yes: what each shown dialog showed when it was answered.
    std::unordered_map<std::uintptr_t, std::string> answered_;
    engine::Ref<engine::ui::Button> pending_;
    std::string pendingLabel_;
};

} // namespace launcher
