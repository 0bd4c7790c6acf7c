/*
 * Pointer clicks and Submit both go through Press, so a single interactability check covers them.
 */
#include "engine/ui/Button.h"

#include "engine/core/ComponentRegistry.h"

GC_REGISTER_COMPONENT(engine::ui::Button)

namespace engine::ui {

void Button::RegisterFields(FieldTable<Button>& table)
{
    table.Inherit<Selectable>().Field("onClick", &Button::authoredOnClick_);
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::OnSubmit() { Press(); }

void Button::Press()
{
    // Checked once for both lists: a handler that disables the button does not stop the authored
    // calls that follow.
    if (!IsInteractable())
        return;
    onClick_.Invoke();
    authoredOnClick_.Invoke();
}

} // namespace engine::ui
