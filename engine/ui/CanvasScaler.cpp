/*
 * Works out how many screen pixels one canvas unit covers, from a fixed factor or by comparing the
 * screen with a reference resolution. It stores nothing; Canvas asks again at each layout and
 * divides the screen size by the answer, so unusable settings yield 1 and not 0.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"

GC_REGISTER_COMPONENT(engine::ui::CanvasScaler)

namespace engine::ui {

void CanvasScaler::RegisterFields(FieldTable<CanvasScaler>& table)
{
    table.Field("uiScaleMode", &CanvasScaler::uiScaleMode_)
        .Field("referenceResolution", &CanvasScaler::referenceResolution_)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode_)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight_)
        .Field("scaleFactor", &CanvasScaler::scaleFactor_);
}

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const
{
    if (uiScaleMode_ == ScaleMode::ConstantPixelSize)
        return scaleFactor_ > 0 ? scaleFactor_ : 1.0f;
    Vector2 ref = referenceResolution_;
    // Guards the divisions and the logarithms below against zero and negative sizes.
    if (screen.x <= 0 || screen.y <= 0 || ref.x <= 0 || ref.y <= 0)
        return 1.0f;
    float w = screen.x / ref.x;
    float h = screen.y / ref.y;
    // For a 1600 x 1200 screen and an 800 x 1200 reference, the ratios are 2 and 1. Expand takes
    // 1, a canvas of 1600 x 1200 that contains the reference; Shrink takes 2, a canvas of 800 x
    // 600 that fits within it.
    switch (screenMatchMode_) {
    case ScreenMatchMode::Expand:
        return std::min(w, h);
    case ScreenMatchMode::Shrink:
        return std::max(w, h);
    case ScreenMatchMode::MatchWidthOrHeight:
        break;
    }
    float match = std::clamp(matchWidthOrHeight_, 0.0f, 1.0f);
    // Blending logarithms makes doubling and halving cancel out: ratios 2 and 0.5 at a match of
    // 0.5 give 1, where a plain average gives 1.25. A match of 0 follows the width, 1 the height.
    float logW = std::log2(w);
    float logH = std::log2(h);
    return std::exp2(logW + (logH - logW) * match);
}

} // namespace engine::ui
