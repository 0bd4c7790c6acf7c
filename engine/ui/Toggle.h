#pragma once
// An on/off switch. A click flips it when interactable; SetIsOn raises OnValueChanged when the
// state changes, SetIsOnWithoutNotify never does.
#include "engine/core/Event.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    bool IsOn() const { return isOn_; }
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value) { isOn_ = value; }
    Event<bool>& OnValueChanged() { return onValueChanged_; }

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit() override;

    // Serialized fields: interactable, isOn.
    static void RegisterFields(FieldTable<Toggle>& table);

private:
    bool isOn_ = true;
    Event<bool> onValueChanged_;
};

} // namespace engine::ui
