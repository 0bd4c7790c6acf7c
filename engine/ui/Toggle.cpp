/*
 * Flips an on/off state on click or submit and announces real changes; both inputs end in SetIsOn,
 * where the state is stored before listeners hear of it.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/ComponentRegistry.h"

GC_REGISTER_COMPONENT(engine::ui::Toggle)

namespace engine::ui {

void Toggle::RegisterFields(FieldTable<Toggle>& table) { table.Inherit<Selectable>().Field("isOn", &Toggle::isOn_); }

void Toggle::SetIsOn(bool value)
{
    if (isOn_ == value)
        return;
    isOn_ = value;
    onValueChanged_.Invoke(value);
}

void Toggle::OnPointerClick(PointerEventData&)
{
    if (IsInteractable())
        SetIsOn(!isOn_);
}

void Toggle::OnSubmit()
{
    PointerEventData data;
    OnPointerClick(data);
}

} // namespace engine::ui
