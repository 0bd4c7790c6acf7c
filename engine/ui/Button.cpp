#include "engine/ui/Button.h"

#include "engine/core/ComponentRegistry.h"

GC_REGISTER_COMPONENT(engine::ui::Button)

namespace engine::ui {

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::OnSubmit() { Press(); }

void Button::Press()
{
    if (IsInteractable())
        onClick_.Invoke();
}

} // namespace engine::ui
