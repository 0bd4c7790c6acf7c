#pragma once
// Easing curves: map the normalised time of a tween (0..1) to its normalised progress.
#include <string_view>

namespace engine::tween {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The ease a new value tween gets; sequences map their time linearly unless told otherwise.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// t is clamped to 0..1; Back and Elastic overshoot the 0..1 range of the result, as intended.
float Evaluate(Ease ease, float t);

// "OutQuad" -> Ease::OutQuad; false for an unknown name.
bool TryParseEase(std::string_view name, Ease& out);
const char* EaseName(Ease ease);

} // namespace engine::tween
