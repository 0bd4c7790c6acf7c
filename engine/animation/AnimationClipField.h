#pragma once
// Clips as serialized fields of components: a clip field holds the clip document inline (the form
// AnimationClip::FromJson reads, with an optional "name"), or null for none. Copies of a component
// share the clip, which never changes once made.
#include <memory>
#include <string>

#include "engine/animation/AnimationClip.h"
#include "engine/core/ComponentRegistry.h"

namespace engine::detail {

template<> struct FieldTraits<std::shared_ptr<engine::animation::AnimationClip>> {
    using ClipPtr = std::shared_ptr<engine::animation::AnimationClip>;
    static constexpr FieldKind kind = FieldKind::Json;
    static std::string RefType() { return {}; }
    static nlohmann::ordered_json Write(const ClipPtr& v, const RefWriter&);
    static void Read(ClipPtr& v, const nlohmann::ordered_json& j, const RefReader&);
    static void Copy(const ClipPtr& from, ClipPtr& to, const RefMapper&) { to = from; }
};

} // namespace engine::detail
