/*
 * Turns a clip document into an AnimationClip and settles the clip's length. FromJson checks from
 * the outside in: the root and its options, then each curve, then each key, and hands the
 * collected bindings to the constructor. The small helpers either return a checked value or leave
 * through Fail, so a caller gets a whole clip or an AnimationClipError, never a partly read one.
 * Error texts carry the clip name and the position, such as "curves[2].keys[0]".
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace engine::animation {
namespace {

// Does not return, so code after a failed check can use the value without a second guard.
[[noreturn]] void Fail(const std::string& clip, const std::string& where, const std::string& what)
{
    throw AnimationClipError("Animation clip '" + clip + "': " + where + ": " + what);
}

float FiniteNumber(const nlohmann::json& j, const std::string& clip, const std::string& where)
{
    if (!j.is_number())
        Fail(clip, where, std::string("expected a number, got ") + j.type_name());
    double v = j.get<double>();
    // The bound lies just under the largest float (about 3.4e38), so the cast below cannot
    // overflow: 1e300 is a valid double but is refused here.
    if (!std::isfinite(v) || std::fabs(v) > 3.0e38)
        Fail(clip, where, "number out of range");
    return static_cast<float>(v);
}

std::string Text(const nlohmann::json& object, const char* key, const std::string& clip, const std::string& where)
{
    // A missing key reads as an empty string. For "path" that means the root itself; FromJson
    // refuses it for "type" and "property".
    auto it = object.find(key);
    if (it == object.end())
        return {};
    if (!it->is_string())
        Fail(clip, where + "." + key, std::string("expected a string, got ") + it->type_name());
    return it->get<std::string>();
}

} // namespace

AnimationClip::AnimationClip(std::string name, std::vector<CurveBinding> curves, float length, bool loop)
    : Object(std::move(name)), curves_(std::move(curves)), length_(std::max(0.0f, length)), loop_(loop)
{
    // The given length can only extend a clip, not cut its curves: a length of 0.5 with a last key
    // at 0.8 gives 0.8, while a length of 2 leaves the curve holding its last value until 2.
    for (const auto& binding : curves_)
        length_ = std::max(length_, binding.curve.Length());
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(std::string name, const nlohmann::json& document)
{
    if (!document.is_object())
        Fail(name, "document", std::string("expected an object, got ") + document.type_name());
    // Stays negative when the document gives no length; the constructor raises it to 0 and then to
    // the end of the longest curve.
    float length = -1;
    if (auto it = document.find("length"); it != document.end())
        length = FiniteNumber(*it, name, "length");
    bool loop = false;
    if (auto it = document.find("loop"); it != document.end()) {
        if (!it->is_boolean())
            Fail(name, "loop", std::string("expected true or false, got ") + it->type_name());
        loop = it->get<bool>();
    }
    std::vector<CurveBinding> curves;
    auto list = document.find("curves");
    if (list != document.end()) {
        if (!list->is_array())
            Fail(name, "curves", std::string("expected an array, got ") + list->type_name());
        for (std::size_t i = 0; i < list->size(); ++i) {
            const auto& entry = (*list)[i];
            const std::string where = "curves[" + std::to_string(i) + "]";
            if (!entry.is_object())
                Fail(name, where, std::string("expected an object, got ") + entry.type_name());
            CurveBinding binding;
            binding.path = Text(entry, "path", name, where);
            binding.type = Text(entry, "type", name, where);
            binding.property = Text(entry, "property", name, where);
            if (binding.type.empty() || binding.property.empty())
                Fail(name, where, "a curve needs a type and a property");
            auto keys = entry.find("keys");
            // An empty list is refused because a curve without keys evaluates to 0 and would
            // overwrite the property with it.
            if (keys == entry.end() || !keys->is_array() || keys->empty())
                Fail(name, where + ".keys", "expected a non-empty array of [time, value] pairs");
            std::vector<Keyframe> frames;
            for (std::size_t k = 0; k < keys->size(); ++k) {
                const auto& key = (*keys)[k];
                const std::string at = where + ".keys[" + std::to_string(k) + "]";
                if (!key.is_array() || key.size() != 2)
                    Fail(name, at, "expected [time, value]");
                float time = FiniteNumber(key[0], name, at);
                if (time < 0)
                    Fail(name, at, "a key cannot lie before 0");
                frames.push_back({time, FiniteNumber(key[1], name, at)});
            }
            // Keys may come in any time order, since the curve sorts them itself.
            binding.curve = AnimationCurve(std::move(frames));
            curves.push_back(std::move(binding));
        }
    }
    // The name is moved only here, after the last check, because each Fail call above still needs
    // it.
    return std::make_shared<AnimationClip>(std::move(name), std::move(curves), length, loop);
}

} // namespace engine::animation
