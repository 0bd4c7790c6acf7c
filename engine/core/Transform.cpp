/*
 * Implements the hierarchy and the coordinate conversions of a Transform. The tree itself lives in
 * the GameObjects, through their parent_ and children_, so navigation goes through gameObject_ and
 * moving a node means moving its owning pointer between lists. Just the local values are stored;
 * world values are computed on each call by walking up the parents. Setters of world values
 * convert into the parent's space and pass through the local setters, which flag the whole subtree
 * as changed.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/detail/World.h"

namespace engine {
namespace {

// An axis scaled to nearly zero can't be undone, so it yields 0 instead of an infinity or NaN that
// would spread into stored local values.
float SafeInverse(float v) { return std::fabs(v) < kEpsilon ? 0.0f : 1.0f / v; }

} // namespace

void Transform::RegisterFields(FieldTable<Transform>& table)
{
    table.Field("localPosition", &Transform::localPosition_)
        .Field("localRotation", &Transform::localRotation_)
        .Field("localScale", &Transform::localScale_);
}

Transform* Transform::GetParent() const
{
    // A transform without a GameObject counts as a root.
    GameObject* parent = gameObject_ ? gameObject_->parent_ : nullptr;
    return parent ? parent->transform_ : nullptr;
}

int Transform::ChildCount() const { return gameObject_ ? static_cast<int>(gameObject_->children_.size()) : 0; }

Transform* Transform::GetChild(int index) const
{
    if (!gameObject_ || index < 0 || index >= ChildCount())
        return nullptr;
    return gameObject_->children_[static_cast<std::size_t>(index)]->transform_;
}

Transform* Transform::Find(std::string_view path) const
{
    // Each turn consumes one segment: "a/b" looks for child a, then for b below it. The first
    // child with a matching name is taken and there is no backtracking, so with two children named
    // a, a b below the second isn't found. A trailing slash is harmless, since it leaves an empty
    // rest.
    const Transform* current = this;
    while (current && !path.empty()) {
        auto slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (const auto& child : current->gameObject_->children_) {
            if (child->GetName() == segment) {
                next = child->transform_;
                break;
            }
        }
        current = next;
    }
    // Still being at the start means the path was empty, which counts as not found.
    return const_cast<Transform*>(current == this ? nullptr : current);
}

Transform& Transform::GetRoot()
{
    Transform* t = this;
    while (Transform* p = t->GetParent())
        t = p;
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const
{
    // The walk starts at this transform, so it counts as a child of itself; SetParent relies on
    // that to refuse parenting an object to itself.
    for (const Transform* t = this; t; t = t->GetParent())
        if (t == &ancestor)
            return true;
    return false;
}

int Transform::GetSiblingIndex() const
{
    auto& owners = Engine::Current().GetWorld().OwnerList(*gameObject_);
    // The index is the position in the list that owns the object, so finding it takes time
    // proportional to the number of siblings.
    for (std::size_t i = 0; i < owners.size(); ++i)
        if (owners[i].get() == gameObject_)
            return static_cast<int>(i);
    return -1;
}

void Transform::SetSiblingIndex(int index)
{
    auto& owners = Engine::Current().GetWorld().OwnerList(*gameObject_);
    int current = GetSiblingIndex();
    // Past this check the list holds at least this object, so the clamp below has a valid range.
    if (current < 0)
        return;
    // The target is the index after the move. In [A, B, C], moving A to 2 first leaves [B, C],
    // then inserts at 2 and gives [B, C, A].
    int target = std::clamp(index, 0, static_cast<int>(owners.size()) - 1);
    auto owned = std::move(owners[static_cast<std::size_t>(current)]);
    owners.erase(owners.begin() + current);
    owners.insert(owners.begin() + target, std::move(owned));
}

void Transform::SetAsLastSibling()
{
    SetSiblingIndex(static_cast<int>(Engine::Current().GetWorld().OwnerList(*gameObject_).size()) - 1);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    GameObject& self = *gameObject_;
    GameObject* newParent = parent ? parent->gameObject_ : nullptr;
    // Same parent: nothing happens, and the sibling order stays too.
    if (newParent == self.parent_)
        return;
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("SetParent: '" + self.GetName() + "' cannot become a child of itself or of one of its descendants.");
        return;
    }
    if (newParent && newParent->template_ != self.template_) {
        Log::Error("SetParent: '" + self.GetName() + "' cannot move between a template and a scene.");
        return;
    }
    // World values must be read while parent_ still names the old parent, as they are computed
    // through it.
    Vector3 worldPosition = Position();
    Quaternion worldRotation = Rotation();
    Vector3 worldScale = LossyScale();

    detail::World& world = Engine::Current().GetWorld();
    // From here the owning pointer is held locally until one of the lists below takes it. A null
    // result leaves parent_ and the local values untouched.
    auto owned = world.Detach(self);
    if (!owned) {
        Log::Error("SetParent: '" + self.GetName() + "' is not placed in a scene or template yet.");
        return;
    }
    // Becoming a root keeps the current scene; a new parent brings its own.
    Scene* scene = newParent ? newParent->scene_ : self.scene_;
    self.parent_ = newParent;
    if (newParent)
        newParent->children_.push_back(std::move(owned));
    else if (scene)
        scene->roots_.push_back(std::move(owned));
    else
        world.Templates().push_back(std::move(owned));
    if (scene != self.scene_)
        detail::World::SetPlacement(self, scene, self.template_);

    if (worldPositionStays) {
        Transform* p = GetParent();
        // Solves parent * local = world for the local part. For scale this is a division per axis:
        // world 3 under a parent of 2 gives 1.5.
        localRotation_ = p ? Quaternion::Inverse(p->Rotation()) * worldRotation : worldRotation;
        Vector3 parentScale = p ? p->LossyScale() : Vector3::One();
        localScale_ = {worldScale.x * SafeInverse(parentScale.x), worldScale.y * SafeInverse(parentScale.y),
            worldScale.z * SafeInverse(parentScale.z)};
        localPosition_ = p ? p->InverseTransformPoint(worldPosition) : worldPosition;
    }
    MarkChanged();
    // Runs last, so the tree is synced with its final parent, scene and local values.
    if (self.scene_)
        world.SyncTree(self);
}

void Transform::SetLocalPosition(Vector3 p)
{
    localPosition_ = p;
    MarkChanged();
}

void Transform::SetLocalRotation(Quaternion q)
{
    // Normalized because the rotation is composed and inverted along the chain, where a non-unit
    // quaternion would distort results.
    localRotation_ = q.Normalized();
    MarkChanged();
}

void Transform::SetLocalScale(Vector3 s)
{
    localScale_ = s;
    MarkChanged();
}

void Transform::SetPosition(Vector3 world)
{
    Transform* p = GetParent();
    SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

Quaternion Transform::Rotation() const
{
    Quaternion q = localRotation_;
    // Ancestors multiply from the left, so the innermost rotation applies first.
    for (const Transform* t = GetParent(); t; t = t->GetParent())
        q = t->localRotation_ * q;
    return q;
}

void Transform::SetRotation(Quaternion world)
{
    Transform* p = GetParent();
    SetLocalRotation(p ? Quaternion::Inverse(p->Rotation()) * world : world);
}

Vector3 Transform::LossyScale() const
{
    Vector3 s = localScale_;
    for (const Transform* t = GetParent(); t; t = t->GetParent())
        s = Vector3::Scale(s, t->localScale_);
    return s;
}

Vector3 Transform::TransformPointFromLocal(Vector3 p) const
{
    const Transform* t = this;
    // The local origin (the world position's case, read every frame by many objects) lands on the
    // local position whatever the rotation and scale.
    if (p.x == 0 && p.y == 0 && p.z == 0) {
        p = localPosition_;
        t = GetParent();
    }
    // Each level scales, rotates, then translates. With scale 2, no rotation and position 1, a
    // local x of 3 becomes 1 + 2 * 3 = 7 in the parent.
    for (; t; t = t->GetParent())
        p = t->localPosition_ + t->localRotation_ * Vector3::Scale(t->localScale_, p);
    return p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const
{
    // Undoes the levels from the root down, each in reverse order: translation, rotation, scale.
    // The 7 above returns as (7 - 1) / 2 = 3.
    const Transform* parent = GetParent();
    Vector3 inParent = parent ? parent->InverseTransformPoint(world) : world;
    Vector3 unrotated = Quaternion::Inverse(localRotation_) * (inParent - localPosition_);
    return {unrotated.x * SafeInverse(localScale_.x), unrotated.y * SafeInverse(localScale_.y),
        unrotated.z * SafeInverse(localScale_.z)};
}

void Transform::MarkChanged()
{
    hasChanged_ = true;
    if (!gameObject_)
        return;
    // Descends even when the flag was already set, because a child's flag may have been cleared
    // separately.
    for (const auto& child : gameObject_->children_)
        child->transform_->MarkChanged();
}

} // namespace engine
