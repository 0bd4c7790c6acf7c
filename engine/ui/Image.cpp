/*
 * Registers the image component, adds its fields to those of Graphic and keeps the fill amount in
 * range.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"

GC_REGISTER_COMPONENT(engine::ui::Image)

namespace engine::ui {

void Image::RegisterFields(FieldTable<Image>& table)
{
    table.Inherit<Graphic>()
        .Field("sprite", &Image::sprite_)
        .Field("type", &Image::type_)
        .Field("fillAmount", &Image::fillAmount_);
}

// NaN is tested first because std::clamp's comparisons are false for it and would let it through.
void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

} // namespace engine::ui
