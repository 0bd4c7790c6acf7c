#pragma once
// Marks the root object of a dialog: a panel shown over the rest of its canvas whose buttons
// answer it. It changes nothing in layout or input (a blocker behind the panel is an ordinary
// raycast target); it tells whoever presents the UI elsewhere (the launcher's terminal) which
// objects form the dialog and which of its buttons goes ahead with what the dialog asks: the one
// a script that answers "yes" to everything picks. Without `confirmButton`, that is the dialog's
// first button in reading order (top to bottom, then left to right).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
template<class T> class FieldTable;
}

namespace engine::ui {

class Button;

class DialogPanel : public Behaviour {
public:
    Ref<Button> ConfirmButton() const { return confirmButton_; }
    void SetConfirmButton(Ref<Button> button) { confirmButton_ = std::move(button); }

    // Serialized fields: confirmButton.
    static void RegisterFields(FieldTable<DialogPanel>& table);

private:
    Ref<Button> confirmButton_;
};

} // namespace engine::ui
