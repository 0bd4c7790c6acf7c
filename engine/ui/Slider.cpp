/*
 * Keeps a number inside a range and tells listeners when it moves. The routes that notify, from
 * range changes to pointer presses, end in SetValue, which passes the value through Clamp and
 * compares it with the stored one before raising the event.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

GC_REGISTER_COMPONENT(engine::ui::Slider)

namespace engine::ui {

void Slider::RegisterFields(FieldTable<Slider>& table)
{
    table.Inherit<Selectable>()
        .Field("minValue", &Slider::minValue_)
        .Field("maxValue", &Slider::maxValue_)
        .Field("wholeNumbers", &Slider::wholeNumbers_)
        .Field("value", &Slider::value_);
}

float Slider::Clamp(float value) const
{
    // std::clamp would let NaN through, because both its comparisons are false for NaN.
    if (std::isnan(value))
        value = minValue_;
    // std::clamp needs lo <= hi, so a minimum set above the maximum is swapped: 10 and 2 clamp
    // into 2..10.
    float lo = std::min(minValue_, maxValue_);
    float hi = std::max(minValue_, maxValue_);
    value = std::clamp(value, lo, hi);
    return wholeNumbers_ ? std::round(value) : value;
}

void Slider::SetValue(float value)
{
    float clamped = Clamp(value);
    if (clamped == value_)
        return;
    value_ = clamped;
    onValueChanged_.Invoke(value_);
}

void Slider::SetMinValue(float value)
{
    minValue_ = value;
    // Re-applies the current value: with 0.2 stored, a new minimum of 0.5 moves it to 0.5 and
    // notifies.
    SetValue(value_);
}

void Slider::SetMaxValue(float value)
{
    maxValue_ = value;
    SetValue(value_);
}

void Slider::SetWholeNumbers(bool value)
{
    wholeNumbers_ = value;
    SetValue(value_);
}

float Slider::NormalizedValue() const
{
    float range = maxValue_ - minValue_;
    return range == 0 ? 0.0f : (value_ - minValue_) / range;
}

void Slider::SetNormalizedValue(float fraction) { SetValue(minValue_ + (maxValue_ - minValue_) * fraction); }

void Slider::OnPointerDown(PointerEventData& data)
{
    auto rect = GetComponent<RectTransform>();
    if (!IsInteractable() || !rect)
        return;
    auto corners = rect->GetWorldCorners();
    float left = corners[0].x;
    float width = corners[2].x - corners[0].x;
    if (width <= 0)
        return;
    // Overlay canvases keep world units in screen pixels.
    SetNormalizedValue(std::clamp((data.position.x - left) / width, 0.0f, 1.0f));
}

} // namespace engine::ui
