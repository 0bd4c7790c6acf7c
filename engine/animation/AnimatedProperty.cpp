/*
 * Turns a curve binding (object path, component type and property name) into a getter and setter
 * for one float. Resolve walks from the root to the object, finds the component and looks for an
 * accessor in a shared registry, which starts with Transform's vectors and grows through Register.
 * If there is none, it builds one from the component's field table. Accessors are copied at that
 * moment, so a later Register doesn't affect properties already resolved. The result holds a Ref
 * to the component, which Get and Set check on every call.
 */
#include "engine/animation/AnimatedProperty.h"

#include <map>
#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"

namespace engine::animation {
namespace {

using Key = std::pair<std::string, std::string>;
using Accessor = std::pair<AnimatedProperty::Getter, AnimatedProperty::Setter>;

// Returns a reference so that one helper serves both reading and writing. Any axis other than 0 or
// 1 means z.
float& Axis(Vector3& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Registers three float properties for one vector, such as "localPosition.x", "localPosition.y"
// and "localPosition.z". The casts to Transform are unchecked: they hold because these entries are
// keyed by "engine.Transform", for which FindComponent returns the object's transform.
void AddTransformVector(std::map<Key, Accessor>& map, const std::string& name, Vector3 (Transform::*get)() const,
    void (Transform::*set)(Vector3))
{
    const char* axes[] = {"x", "y", "z"};
    for (int axis = 0; axis < 3; ++axis) {
        map[{"engine.Transform", name + "." + axes[axis]}] = {
            [get, axis](Component& c) {
                Vector3 v = (static_cast<Transform&>(c).*get)();
                return Axis(v, axis);
            },
            [get, set, axis](Component& c, float value) {
                auto& t = static_cast<Transform&>(c);
                // The transform takes whole vectors, so the current one is read first and one axis
                // replaced. Setting y to 5 on (1, 2, 3) writes (1, 5, 3) and leaves the other axes
                // alone.
                Vector3 v = (t.*get)();
                Axis(v, axis) = value;
                (t.*set)(v);
            }};
    }
}

// Built on first use, so a Register call made during static initialisation in another source file
// still finds a constructed map with the nine Transform entries in it.
std::map<Key, Accessor>& Registry()
{
    static std::map<Key, Accessor> map = [] {
        std::map<Key, Accessor> m;
        AddTransformVector(m, "localPosition", &Transform::LocalPosition, &Transform::SetLocalPosition);
        AddTransformVector(m, "localScale", &Transform::LocalScale, &Transform::SetLocalScale);
        AddTransformVector(m, "localEulerAngles", &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles);
        return m;
    }();
    return map;
}

// Maps an element name to its position in the serialized value, or -1 if the kind lacks it. On a
// Color "g" gives 1; on a Vector2 "z" gives -1, because just the first two names are tried.
int ElementIndex(FieldKind kind, std::string_view element)
{
    static const char* const vectorNames[] = {"x", "y", "z", "w"};
    static const char* const colorNames[] = {"r", "g", "b", "a"};
    int count = kind == FieldKind::Vector2 ? 2 : (kind == FieldKind::Vector3 ? 3 : 4);
    const char* const* names = kind == FieldKind::Color ? colorNames : vectorNames;
    for (int i = 0; i < count; ++i)
        if (element == names[i])
            return i;
    return -1;
}

// Reads and writes a serialized field through the component's field table.
bool FromFields(const ComponentType& type, std::string_view property, Accessor& out, std::string& whyNot)
{
    std::string_view fieldName = property;
    std::string_view element;
    // Splits at the first dot: "tint.a" becomes field "tint" and element "a". Without a dot the
    // element stays empty.
    if (auto dot = property.find('.'); dot != std::string_view::npos) {
        fieldName = property.substr(0, dot);
        element = property.substr(dot + 1);
    }
    // The accessors built below capture this pointer, so the field entry must stay at its address
    // for as long as they are in use.
    const FieldInfo* field = type.FindField(fieldName);
    if (field == nullptr) {
        whyNot = "no property '" + std::string(property) + "' on " + type.Name();
        return false;
    }
    const RefWriter noRefs = [](const Object*) { return nlohmann::ordered_json(); };
    const RefReader noReader = [](const nlohmann::ordered_json&) -> Object* { return nullptr; };
    if (field->kind == FieldKind::Float || field->kind == FieldKind::Double) {
        if (!element.empty()) {
            whyNot = "'" + std::string(fieldName) + "' has no elements";
            return false;
        }
        out = {[field, noRefs](Component& c) { return field->write(c, noRefs).get<float>(); },
            [field, noReader](Component& c, float v) { field->read(c, nlohmann::ordered_json(v), noReader); }};
        return true;
    }
    bool composite = field->kind == FieldKind::Vector2 || field->kind == FieldKind::Vector3
        || field->kind == FieldKind::Vector4 || field->kind == FieldKind::Color;
    // A field of another kind, an unknown element and a vector named without an element all end up
    // as -1 and share the error below.
    int index = composite ? ElementIndex(field->kind, element) : -1;
    if (index < 0) {
        whyNot = "'" + std::string(property) + "' is not a float property of " + type.Name();
        return false;
    }
    auto i = static_cast<std::size_t>(index);
    out = {[field, noRefs, i](Component& c) { return field->write(c, noRefs).at(i).get<float>(); },
        [field, noRefs, noReader, i](Component& c, float v) {
            // Serializes the whole value, changes one element and reads it back, so the others
            // keep their current values. With [1, 1, 1, 1], index 3 and 0.5, the field is given
            // [1, 1, 1, 0.5].
            auto value = field->write(c, noRefs);
            value.at(i) = v;
            field->read(c, value, noReader);
        }};
    return true;
}

// Compares exact type names and returns the first match, so with two components of one type the
// later one can't be reached by a binding.
Component* FindComponent(GameObject& object, const std::string& type)
{
    if (type == "engine.Transform")
        return &object.GetTransform();
    for (const auto& component : object.GetComponents<Component>())
        if (component && component->GetTypeName() == type)
            return component.Get();
    return nullptr;
}

} // namespace

// Replaces an accessor already stored under the same type and property, including the built-in
// Transform ones.
void AnimatedProperty::Register(std::string type, std::string property, Getter get, Setter set)
{
    Registry()[{std::move(type), std::move(property)}] = {std::move(get), std::move(set)};
}

// On failure returns a default-made property and puts the reason in whyNot; on success whyNot is
// left as it was.
AnimatedProperty AnimatedProperty::Resolve(GameObject& root, const CurveBinding& binding, std::string& whyNot)
{
    Transform* at = &root.GetTransform();
    // An empty path means the root itself.
    if (!binding.path.empty())
        at = at->Find(binding.path);
    if (at == nullptr) {
        whyNot = "no object at '" + binding.path + "' under " + root.GetName();
        return {};
    }
    GameObject& object = *at->GetGameObject();
    Component* component = FindComponent(object, binding.type);
    if (component == nullptr) {
        whyNot = "no " + binding.type + " on " + object.GetName();
        return {};
    }
    Accessor accessor;
    // The registry is asked first, so a registered accessor takes precedence over a serialized
    // field of the same name.
    auto it = Registry().find({binding.type, binding.property});
    if (it != Registry().end()) {
        accessor = it->second;
    } else {
        const ComponentType* type = component->GetComponentType();
        if (type == nullptr) {
            whyNot = binding.type + " has no registered fields";
            return {};
        }
        if (!FromFields(*type, binding.property, accessor, whyNot))
            return {};
    }
    AnimatedProperty property;
    property.component_ = Ref<Component>(component);
    property.get_ = std::move(accessor.first);
    property.set_ = std::move(accessor.second);
    return property;
}

// Gives 0 once the component is gone, so a caller can't tell that from a real value of 0.
float AnimatedProperty::Get() const
{
    Component* c = component_.Get();
    return c ? get_(*c) : 0.0f;
}

// Does nothing once the component is gone, so a curve may go on playing after its target is
// destroyed.
void AnimatedProperty::Set(float value) const
{
    if (Component* c = component_.Get())
        set_(*c, value);
}

} // namespace engine::animation
