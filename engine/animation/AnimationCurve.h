#pragma once
// A curve of keyframes (time, value), sampled by linear interpolation and held flat before the
// first and after the last key.
#include <vector>

namespace engine::animation {

struct Keyframe {
    float time = 0;
    float value = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are sorted by time; two keys at one time make a step.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    float Evaluate(float time) const;
    // The time of the last key (0 without keys).
    float Length() const { return keys_.empty() ? 0 : keys_.back().time; }
    const std::vector<Keyframe>& Keys() const { return keys_; }

private:
    std::vector<Keyframe> keys_;
};

} // namespace engine::animation
