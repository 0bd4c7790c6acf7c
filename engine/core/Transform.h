#pragma once
// Position, rotation and scale of a GameObject and its place in the hierarchy. Every GameObject has
// exactly one, created with it; the GameObject owns its child objects, the Transform is the view of
// that tree. World values compose the parents' local translation, rotation and scale.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

template<class T> class FieldTable;

class Transform : public Component {
public:
    Transform* GetParent() const;
    // Re-parents this object (nullptr: to the root of its scene, or of the templates for a template).
    // With worldPositionStays the world position, rotation and scale are kept. Refused with an error
    // when the parent is this object or one of its descendants, or when the move would cross between
    // a template and a scene. Activation hooks follow from the new place in the hierarchy.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const;
    // nullptr when out of range.
    Transform* GetChild(int index) const;
    // Child by name, or by a '/'-separated path of names below this transform.
    Transform* Find(std::string_view path) const;
    Transform& GetRoot();
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Quaternion LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 deg) { SetLocalRotation(Quaternion::Euler(deg)); }

    Vector3 Position() const { return TransformPointFromLocal(Vector3::Zero()); }
    void SetPosition(Vector3 world);
    Quaternion Rotation() const;
    void SetRotation(Quaternion world);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    // Product of the scales up the chain (exact without rotated non-uniform parents).
    Vector3 LossyScale() const;

    Vector3 TransformPoint(Vector3 local) const { return TransformPointFromLocal(local); }
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(Rotation()) * world; }

    // Set by any change of this transform's or an ancestor's local values; cleared only by the caller.
    bool HasChanged() const { return hasChanged_; }
    void SetHasChanged(bool changed) { hasChanged_ = changed; }

private:
    friend class GameObject;
    friend class detail::World;

    Vector3 TransformPointFromLocal(Vector3 p) const;
    void MarkChanged();

    Vector3 localPosition_ = Vector3::Zero();
    Quaternion localRotation_ = Quaternion::Identity();
    Vector3 localScale_ = Vector3::One();
    bool hasChanged_ = true;

public:
    // Serialized fields: localPosition, localRotation, localScale.
    static void RegisterFields(FieldTable<Transform>& table);
};

} // namespace engine
