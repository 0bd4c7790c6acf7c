#pragma once
// One float property of one component that a clip curve animates, found from the curve's path,
// type and property below a root object. Properties come from accessors registered by name (the
// transform's position, scale and rotation angles here; other kinds register theirs, so their
// setters keep their own rules), else from the component's serialized fields: a float field by
// name, or one element of a vector or colour field ("color.a", "size.x"). The component is held
// through a Ref: once it is destroyed the property is invalid and writes nothing.
#include <functional>
#include <string>
#include <string_view>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine::animation {

class AnimatedProperty {
public:
    using Getter = std::function<float(Component&)>;
    using Setter = std::function<void(Component&, float)>;

    // `type` is the registered component type name ("engine.Transform").
    static void Register(std::string type, std::string property, Getter get, Setter set);

    // An invalid property, with the reason in `whyNot`, when the object, the component or the
    // property is not there.
    static AnimatedProperty Resolve(GameObject& root, const CurveBinding& binding, std::string& whyNot);

    AnimatedProperty() = default;
    bool IsValid() const { return static_cast<bool>(component_); }
    float Get() const;
    void Set(float value) const;

private:
    Ref<Component> component_;
    Getter get_;
    Setter set_;
};

} // namespace engine::animation
