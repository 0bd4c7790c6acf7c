/*
 * Computes easing curves and converts between eases and their names. Evaluate clamps the time and
 * picks a formula; the In-Out curves run one formula up to the midpoint and its mirror after it,
 * and the bounce curves are all built from one helper. The name functions use the enum value as an
 * index into a table.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace engine::tween {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of equal curvature, each shifted to its own low point. They meet at 1: at t = 1/d
// the first gives n/d² = 1, and the second, centred on 1.5/d with its low point at 0.75, starts
// from 0.25 + 0.75 = 1.
float OutBounce(float t)
{
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d)
        return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Must stay in the order of the Ease enumerators, with one name for each, because both name
// functions convert between index and enum value by a plain cast.
constexpr std::array<const char*, 25> kNames = {"Linear", "InSine", "OutSine", "InOutSine", "InQuad", "OutQuad",
    "InOutQuad", "InCubic", "OutCubic", "InOutCubic", "InQuart", "OutQuart", "InOutQuart", "InExpo", "OutExpo",
    "InOutExpo", "InBack", "OutBack", "InOutBack", "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce",
    "InOutBounce"};

} // namespace

float Evaluate(Ease ease, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
        return std::sin(t * kPi / 2);
    case Ease::InOutSine:
        return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2 - t);
    case Ease::InOutQuad:
        // The second half mirrors the first: t = 0.25 gives 0.125 and t = 0.75 gives 1 - 0.125 =
        // 0.875.
        return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        float u = 1 - t;
        return 1 - u * u * u;
    }
    case Ease::InOutCubic: {
        if (t < 0.5f)
            return 4 * t * t * t;
        float u = -2 * t + 2;
        return 1 - u * u * u / 2;
    }
    case Ease::InQuart:
        return t * t * t * t;
    case Ease::OutQuart: {
        float u = 1 - t;
        return 1 - u * u * u * u;
    }
    case Ease::InOutQuart: {
        if (t < 0.5f)
            return 8 * t * t * t * t;
        float u = -2 * t + 2;
        return 1 - u * u * u * u / 2;
    }
    case Ease::InExpo:
        // The power never reaches 0: at t = 0 it would give 2^-10, about 0.001, so the start is
        // set exactly. OutExpo does the same for its end.
        return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo:
        return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
        if (t == 0 || t == 1)
            return t;
        return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InBack:
        // The subtracted square outweighs the cube early on, so the curve first dips below 0: t =
        // 0.5 gives about 0.338 - 0.425 = -0.088.
        return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
        float u = t - 1;
        return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack:
        if (t < 0.5f)
            return (2 * t) * (2 * t) * ((kBackInOut + 1) * 2 * t - kBackInOut) / 2;
        return ((2 * t - 2) * (2 * t - 2) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
    case Ease::InElastic:
        // The formula misses 0 slightly at the start, so both ends are returned exactly and a
        // tween begins and finishes on its own values.
        if (t == 0 || t == 1)
            return t;
        return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
    case Ease::OutElastic:
        if (t == 0 || t == 1)
            return t;
        return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::InOutElastic: {
        if (t == 0 || t == 1)
            return t;
        constexpr float c = 2 * kPi / 4.5f;
        if (t < 0.5f)
            return -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2;
        // Both halves meet at 0.5: at t = 0.5 the power is 1 and the sine is -1, which gives -1 /
        // 2 + 1.
        return std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c) / 2 + 1;
    }
    case Ease::InBounce:
        return 1 - OutBounce(1 - t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        // Each half runs a whole bounce at double speed and half height: t = 0.25 uses
        // OutBounce(0.5) = 0.765625 and gives about 0.117, and t = 0.75 gives about 0.883.
        return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    return t;
}

// The match is exact, case included, and out keeps its value when no name fits.
bool TryParseEase(std::string_view name, Ease& out)
{
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (name == kNames[i]) {
            out = static_cast<Ease>(i);
            return true;
        }
    }
    return false;
}

const char* EaseName(Ease ease)
{
    auto i = static_cast<std::size_t>(ease);
    // A negative value turns into a huge index in the unsigned cast, so this one test covers both
    // sides of the range.
    return i < kNames.size() ? kNames[i] : "Linear";
}

} // namespace engine::tween
