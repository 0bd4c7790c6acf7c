/*
 * Converts a clip field to and from inline JSON. Write produces the same document shape that
 * AnimationClip::FromJson accepts, plus the name, so a written clip can be read back. Read handles
 * null and the name itself and leaves the rest of the checking to FromJson.
 */
#include "engine/animation/AnimationClipField.h"

namespace engine::detail {

nlohmann::ordered_json FieldTraits<std::shared_ptr<engine::animation::AnimationClip>>::Write(
    const ClipPtr& v, const RefWriter&)
{
    if (!v)
        return nullptr;
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["name"] = v->GetName();
    // This is the settled length, not the one first given; reading it back yields the same value.
    out["length"] = v->Length();
    out["loop"] = v->IsLooping();
    nlohmann::ordered_json curves = nlohmann::ordered_json::array();
    for (const auto& binding : v->Curves()) {
        nlohmann::ordered_json keys = nlohmann::ordered_json::array();
        // A braced pair of numbers becomes a JSON array, [time, value], whereas the braced list
        // below becomes an object because each of its pairs starts with a string.
        for (const auto& key : binding.curve.Keys())
            keys.push_back({key.time, key.value});
        curves.push_back({{"path", binding.path}, {"type", binding.type}, {"property", binding.property},
            {"keys", std::move(keys)}});
    }
    out["curves"] = std::move(curves);
    return out;
}

void FieldTraits<std::shared_ptr<engine::animation::AnimationClip>>::Read(
    ClipPtr& v, const nlohmann::ordered_json& j, const RefReader&)
{
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!j.is_object())
        ThrowFieldError(std::string("expected a clip document (an object) or null, got ") + j.type_name());
    std::string name = "clip";
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string())
            ThrowFieldError(std::string("clip name: expected a string, got ") + it->type_name());
        name = it->get<std::string>();
    }
    try {
        // The clip reader takes the plain document type; the field's keys keep their order anyway.
        v = engine::animation::AnimationClip::FromJson(std::move(name), nlohmann::json::parse(j.dump()));
    } catch (const engine::animation::AnimationClipError& error) {
        // Reported as a field error, like the checks above, so callers need not know the clip's
        // own error type.
        ThrowFieldError(error.what());
    }
}

} // namespace engine::detail
