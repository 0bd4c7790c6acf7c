#pragma once
// A clip: curves that animate float properties of the objects under the root it plays on, each
// curve naming the object by its path below the root ("" for the root, "Panel/Title"), the
// component by its registered type name and the property by name ("localScale.x", "alpha").
// Clips are content: FromJson reads the document
//     {"length": 0.5, "loop": false, "curves": [
//         {"path": "Panel", "type": "engine.Transform", "property": "localScale.x",
//          "keys": [[0, 0.8], [0.5, 1]]}]}
// and refuses a malformed one with AnimationClipError naming the place.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/AnimationCurve.h"
#include "engine/core/Object.h"

namespace engine::animation {

class AnimationClipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CurveBinding {
    std::string path;
    std::string type;
    std::string property;
    AnimationCurve curve;
};

class AnimationClip : public Object {
public:
    AnimationClip(std::string name, std::vector<CurveBinding> curves, float length = -1, bool loop = false);

    static std::shared_ptr<AnimationClip> FromJson(std::string name, const nlohmann::json& document);

    // Seconds; at least the end of the longest curve.
    float Length() const { return length_; }
    bool IsLooping() const { return loop_; }
    const std::vector<CurveBinding>& Curves() const { return curves_; }

private:
    std::vector<CurveBinding> curves_;
    float length_;
    bool loop_;
};

} // namespace engine::animation
