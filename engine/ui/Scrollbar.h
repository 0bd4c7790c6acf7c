#pragma once
// A scroll position in [0, 1] with the share of the content that is visible (size, in [0, 1]).
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Scrollbar : public Selectable {
public:
    float Value() const { return value_; }
    // Clamped to [0, 1]; raises OnValueChanged when the value changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float Size() const { return size_; }
    void SetSize(float size);
    Event<float>& OnValueChanged() { return onValueChanged_; }

    // Serialized fields: interactable, value, size.
    static void RegisterFields(FieldTable<Scrollbar>& table);

private:
    float value_ = 0;
    float size_ = 0.2f;
    Event<float> onValueChanged_;
};

} // namespace engine::ui
