/*
 * Sorts keyframes once at construction and samples them by binary search, which relies on that
 * order.
 */
#include "engine/animation/AnimationCurve.h"

#include <algorithm>

namespace engine::animation {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys))
{
    // The sort must be stable: keys sharing a time keep their given order, which decides the
    // direction of a step.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float time) const
{
    if (keys_.empty())
        return 0;
    if (time <= keys_.front().time)
        return keys_.front().value;
    if (time >= keys_.back().time)
        return keys_.back().value;
    // The early returns leave a time strictly between the first and last key, so both neighbours
    // exist. With keys (0, 0.8) and (0.5, 1), time 0.25 gives k = 0.5 and the value 0.9. At the
    // exact time of an inner step, the later key wins.
    auto next = std::upper_bound(
        keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    auto prev = next - 1;
    float span = next->time - prev->time;
    float k = span > 0 ? (time - prev->time) / span : 1;
    return prev->value + (next->value - prev->value) * k;
}

} // namespace engine::animation
