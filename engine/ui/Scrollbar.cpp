/*
 * Holds the bar's value and size, passing each one set through the same clamp.
 */
#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"

GC_REGISTER_COMPONENT(engine::ui::Scrollbar)

namespace engine::ui {
namespace {

// NaN is caught first, since std::clamp would hand it back unchanged.
float Unit(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

} // namespace

void Scrollbar::RegisterFields(FieldTable<Scrollbar>& table)
{
    table.Inherit<Selectable>().Field("value", &Scrollbar::value_).Field("size", &Scrollbar::size_);
}

void Scrollbar::SetValue(float value)
{
    float clamped = Unit(value);
    // Compared after clamping, so setting 1.5 on a bar already at 1 raises nothing.
    if (clamped == value_)
        return;
    value_ = clamped;
    onValueChanged_.Invoke(value_);
}

void Scrollbar::SetValueWithoutNotify(float value) { value_ = Unit(value); }

void Scrollbar::SetSize(float size) { size_ = Unit(size); }

} // namespace engine::ui
