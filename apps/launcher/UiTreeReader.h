#pragma once
// Reads what the engine's UI tree shows into a UiSnapshot: every active canvas of the loaded
// scenes, their visible texts (both text components), sliders, buttons and input fields, the
// dialogs marked with engine::ui::DialogPanel, and the immediate-mode GUI labels of the last GUI
// pass.
//
// Visible means: the object active, the component enabled, under an enabled canvas, not faded
// out (colour and canvas-group alpha above 0) and at least partly on the screen. A text inside a
// button is that button's label, not a text of its own; a button without one is labelled with
// its object's name. An input field shows as its object's name and the text typed (texts inside
// it are not shown apart). Elements inside an active dialog belong to the dialog's block.
//
// Cleaning a text is remembered per text component until its string changes, so a text of
// several megabytes costs one comparison per frame, not one pass.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "apps/launcher/TerminalText.h"
#include "apps/launcher/UiSnapshot.h"
#include "engine/gui/DrawnLabel.h"

namespace launcher {

class UiTreeReader {
public:
    using GuiLabels = std::function<std::vector<engine::gui::DrawnLabel>()>;

    // The labels of the engine's last immediate-mode GUI pass.
    static GuiLabels EngineGuiLabels();

    explicit UiTreeReader(GuiLabels labels = EngineGuiLabels()) : labels_(std::move(labels)) { }

    // The loaded scenes as they are now. Needs a current engine.
    UiSnapshot Read();

private:
    struct CachedText {
        std::string source;
        bool rich = false;
        TerminalText::Cleaned cleaned;
        bool seen = false;
    };

    // `source` of the component at `key`, cleaned; `strip` removes rich-text tags first.
    const TerminalText::Cleaned& Clean(
        std::uintptr_t key, const std::string& source, bool rich, const std::function<std::string()>& strip);

    GuiLabels labels_;
    std::unordered_map<std::uintptr_t, CachedText> cache_;
};

} // namespace launcher
