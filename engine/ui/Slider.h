#pragma once
// A value between a minimum and a maximum (whole numbers when asked). SetValue clamps into the
// range and raises OnValueChanged when the value changes; a pointer press sets the value from where
// along the slider's width it lands.
#include "engine/core/Event.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Slider : public Selectable, public IPointerDownHandler {
public:
    float MinValue() const { return minValue_; }
    float MaxValue() const { return maxValue_; }
    // The value is clamped into the new range (and notified when that moves it).
    void SetMinValue(float value);
    void SetMaxValue(float value);
    bool WholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool value);

    float Value() const { return value_; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value) { value_ = Clamp(value); }
    // The value as a fraction of the range; 0 for an empty range.
    float NormalizedValue() const;
    void SetNormalizedValue(float fraction);

    Event<float>& OnValueChanged() { return onValueChanged_; }

    void OnPointerDown(PointerEventData& data) override;

    // Serialized fields: interactable, minValue, maxValue, wholeNumbers, value.
    static void RegisterFields(FieldTable<Slider>& table);

private:
    float Clamp(float value) const;

    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
    Event<float> onValueChanged_;
};

} // namespace engine::ui
