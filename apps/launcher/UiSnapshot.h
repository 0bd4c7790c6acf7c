#pragma once
// What the UI tree shows at one moment, as the terminal presents it: the immediate-mode GUI
// labels, then one block per canvas (in sorting order) and one per dialog, each holding its
// visible elements in reading order (top to bottom, then left to right by screen rectangle).
// Texts are already safe for a terminal (TerminalText::Clean).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"

namespace launcher {

struct UiElement {
    enum class Kind { Text, Progress, Button, Field, Label };

    Kind kind = Kind::Text;
    // Tells the same element apart from frame to frame (the component's address, or a GUI
    // label's index); never dereferenced.
    std::uintptr_t key = 0;
    // Screen pixels, origin at the bottom-left corner.
    engine::Rect screenRect;
    // Text, Label: the text; Button: its label; Field: its object's name, a colon and the text
    // typed (after a space).
    std::string text;
    // The text went on past what was kept of it.
    bool textCut = false;
    // Progress: the value as a fraction of its range.
    float fraction = 0;
    engine::Ref<engine::ui::Button> button;
    engine::Ref<engine::ui::InputField> field;
    // Button, Field.
    bool interactable = false;

    // The button or field, for the choices.
    engine::Ref<engine::ui::Selectable> Selectable() const
    {
        if (kind == Kind::Button)
            return button;
        if (kind == Kind::Field)
            return field;
        return {};
    }

    bool operator==(const UiElement& other) const
    {
        return kind == other.kind && key == other.key && text == other.text && textCut == other.textCut
            && fraction == other.fraction && button == other.button && field == other.field
            && interactable == other.interactable;
    }
};

struct UiBlock {
    std::uintptr_t key = 0;
    bool dialog = false;
    std::vector<UiElement> elements;
    // Dialogs: the button that goes ahead (see engine/ui/DialogPanel.h); none when it has none
    // that can be pressed.
    engine::Ref<engine::ui::Button> confirm;

    bool operator==(const UiBlock& other) const
    {
        return key == other.key && dialog == other.dialog && elements == other.elements && confirm == other.confirm;
    }
};

struct UiSnapshot {
    std::vector<UiElement> labels;
    // Canvases first, in sorting order, then the dialogs, drawn over them.
    std::vector<UiBlock> blocks;

    // The buttons that can be pressed and the fields that can be typed into, in the order they are
    // shown and numbered.
    std::vector<engine::Ref<engine::ui::Selectable>> Choices() const
    {
        std::vector<engine::Ref<engine::ui::Selectable>> choices;
        for (const UiBlock& block : blocks)
            for (const UiElement& element : block.elements)
                if (auto selectable = element.Selectable(); element.interactable && selectable)
                    choices.push_back(selectable);
        return choices;
    }

    bool operator==(const UiSnapshot& other) const = default;
};

} // namespace launcher
