/*
 * Derives a rectangle's geometry on demand from its parents and pushes the result into the
 * Transform's local position. No size is cached: Size climbs towards the root at each call. Three
 * fields record the last write, and AnchoredPosition compares the Transform with them to pick up
 * movement made elsewhere. Setters that alter anchors, size or pivot go through Reshape, which
 * rewrites the positions of the whole subtree.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiComponentTypes.h"

GC_REGISTER_COMPONENT(engine::ui::RectTransform)

namespace {
// Every UI program has rectangles, so this file is always linked: it brings the other types along.
[[maybe_unused]] const bool gcUiTypesRegistered = (engine::ui::RegisterUiComponentTypes(), true);
} // namespace

namespace engine::ui {
namespace {

// Descends only through children that have a RectTransform. What lies below any other child is a
// separate root, so a change here does not reach it.
void CollectSubtree(RectTransform& rect, std::vector<std::pair<RectTransform*, Vector2>>& out)
{
    out.emplace_back(&rect, rect.AnchoredPosition());
    Transform& t = rect.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i)
        if (auto child = t.GetChild(i)->GetComponent<RectTransform>())
            CollectSubtree(*child, out);
}

bool Same(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }

} // namespace

void RectTransform::RegisterFields(FieldTable<RectTransform>& table)
{
    table.Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_)
        .Field("anchoredPosition", &RectTransform::anchoredPosition_)
        .Field("sizeDelta", &RectTransform::sizeDelta_)
        .Field("pivot", &RectTransform::pivot_)
        .Field("applied", &RectTransform::applied_)
        .Field("appliedPosition", &RectTransform::appliedPosition_);
}

RectTransform* RectTransform::ParentRect() const
{
    Transform* parent = GetGameObject() ? GetTransform().GetParent() : nullptr;
    return parent ? parent->GetComponent<RectTransform>().Get() : nullptr;
}

// Adds the Transform's movement since the last write. With a stored x of 10, an applied x of 60
// and a local x of 75, the result is 25. Before the first write there is no position to compare
// with, so the stored value stands.
Vector2 RectTransform::AnchoredPosition() const
{
    if (!applied_ || !GetGameObject())
        return anchoredPosition_;
    Vector3 local = GetTransform().LocalPosition();
    return anchoredPosition_ + Vector2 {local.x - appliedPosition_.x, local.y - appliedPosition_.y};
}

Vector2 RectTransform::OffsetMin() const { return AnchoredPosition() - Vector2::Scale(sizeDelta_, pivot_); }

Vector2 RectTransform::OffsetMax() const
{
    return AnchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::One() - pivot_);
}

Vector2 RectTransform::Size() const
{
    const RectTransform* parent = ParentRect();
    if (!parent)
        return sizeDelta_;
    // With a parent 800 wide, anchors at 0 and 1 and a sizeDelta of -20, the width is 780. Equal
    // anchors cancel the parent's share and leave sizeDelta alone.
    return Vector2::Scale(anchorMax_ - anchorMin_, parent->Size()) + sizeDelta_;
}

Rect RectTransform::GetRect() const
{
    Vector2 size = Size();
    // The pivot is the origin of local space: a width of 100 with pivot 0.25 runs from -25 to 75.
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const
{
    Rect r = GetRect();
    return {Vector3 {r.XMin(), r.YMin(), 0}, Vector3 {r.XMin(), r.YMax(), 0}, Vector3 {r.XMax(), r.YMax(), 0},
        Vector3 {r.XMax(), r.YMin(), 0}};
}

// Climbs to the root because a world corner depends on every ancestor's position. Writing children
// before parents works, since a reference point depends on the parent's size and pivot, not on
// where the parent lies.
std::array<Vector3, 4> RectTransform::GetWorldCorners() const
{
    // A rectangle read before anything laid it out (fresh from a document) is placed first.
    for (const RectTransform* r = this; r; r = r->ParentRect())
        if (!r->applied_)
            const_cast<RectTransform*>(r)->WriteAnchoredPosition(r->anchoredPosition_);
    auto corners = GetLocalCorners();
    for (auto& c : corners)
        c = GetTransform().TransformPoint(c);
    return corners;
}

Rect RectTransform::RectIn(const Transform& space) const
{
    auto corners = GetWorldCorners();
    // The box starts from a real corner; starting from zero would always draw the origin into it.
    // All four corners are then needed, as rotation can make any of them the extreme one.
    Vector3 lo = space.InverseTransformPoint(corners[0]);
    Vector3 hi = lo;
    for (Vector3 corner : corners) {
        Vector3 p = space.InverseTransformPoint(corner);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), 0};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), 0};
    }
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

Vector2 RectTransform::AnchorReference() const
{
    const RectTransform* parent = ParentRect();
    if (!parent)
        return Vector2::Zero();
    Rect pr = parent->GetRect();
    // The pivot picks a point between the two anchors. With anchors 0 and 1, pivot 0.25 and a
    // parent spanning -100 to 100, the reference x is -50.
    Vector2 a = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
    return {pr.x + a.x * pr.width, pr.y + a.y * pr.height};
}

void RectTransform::WriteAnchoredPosition(Vector2 anchored)
{
    anchoredPosition_ = anchored;
    Vector2 local = AnchorReference() + anchored;
    Transform& t = GetTransform();
    // Layout runs every frame; a Transform that did not move keeps its changed flag clear.
    Vector3 current = t.LocalPosition();
    if (current.x != local.x || current.y != local.y)
        t.SetLocalPosition({local.x, local.y, current.z});
    // Recorded even when the Transform already stood there, so that AnchoredPosition measures
    // later movement from this point.
    appliedPosition_ = local;
    applied_ = true;
}

// Descendants are rewritten too, because a new size or pivot here shifts their reference points.
// Writing back what AnchoredPosition returned also folds outside movement into the stored value.
// `change` must leave the hierarchy alone, as the list holds raw pointers.
template<class F> void RectTransform::Reshape(F&& change)
{
    std::vector<std::pair<RectTransform*, Vector2>> subtree;
    CollectSubtree(*this, subtree);
    change();
    for (auto& [rect, anchored] : subtree)
        rect->WriteAnchoredPosition(anchored);
}

void RectTransform::SetAnchorMin(Vector2 v)
{
    // An unchanged value skips the walk over the subtree.
    if (Same(v, anchorMin_))
        return;
    Reshape([&] { anchorMin_ = v; });
}

void RectTransform::SetAnchorMax(Vector2 v)
{
    if (Same(v, anchorMax_))
        return;
    Reshape([&] { anchorMax_ = v; });
}

// No Reshape is needed: size and pivot stay, so the children's reference points in this
// rectangle's space stay too.
void RectTransform::SetAnchoredPosition(Vector2 v) { WriteAnchoredPosition(v); }

void RectTransform::SetSizeDelta(Vector2 v)
{
    if (Same(v, sizeDelta_))
        return;
    Reshape([&] { sizeDelta_ = v; });
}

void RectTransform::SetPivot(Vector2 v)
{
    if (Same(v, pivot_))
        return;
    Reshape([&] { pivot_ = v; });
}

// Moves the lower-left corner and keeps the upper-right one. With size 100, pivot 0.5 and anchored
// position 0, going from -50 to -30 gives a shift of 20, an anchored position of 10 and a size of
// 80, so OffsetMax remains 50.
void RectTransform::SetOffsetMin(Vector2 v)
{
    Vector2 shift = v - OffsetMin();
    Vector2 anchored = AnchoredPosition() + Vector2::Scale(shift, Vector2::One() - pivot_);
    Reshape([&] { sizeDelta_ -= shift; });
    // Comes after Reshape, which has just put the old anchored position back.
    WriteAnchoredPosition(anchored);
}

// The mirror case, in which the lower-left corner stays: with the same start, going from 50 to 80
// gives an anchored position of 15 and a size of 130, and OffsetMin remains -50.
void RectTransform::SetOffsetMax(Vector2 v)
{
    Vector2 shift = v - OffsetMax();
    Vector2 anchored = AnchoredPosition() + Vector2::Scale(shift, pivot_);
    Reshape([&] { sizeDelta_ += shift; });
    WriteAnchoredPosition(anchored);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size)
{
    const RectTransform* parent = ParentRect();
    Vector2 parentSize = parent ? parent->Size() : Vector2::Zero();
    Vector2 delta = sizeDelta_;
    // Takes the anchors' span off the wanted size: 500 in a parent 800 wide with anchors 0.25 and
    // 0.75 needs a sizeDelta of 100. A root has no span, so its sizeDelta becomes the size itself.
    if (axis == 0)
        delta.x = size - parentSize.x * (anchorMax_.x - anchorMin_.x);
    else
        delta.y = size - parentSize.y * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(delta);
}

void RectTransform::SetRootLayout(Vector2 size, Vector3 localPosition, Vector3 localScale)
{
    if (!Same(size, sizeDelta_) || !Same(pivot_, {0.5f, 0.5f}) || !Same(anchorMin_, {0, 0})
        || !Same(anchorMax_, {0, 0}))
        Reshape([&] {
            sizeDelta_ = size;
            pivot_ = {0.5f, 0.5f};
            anchorMin_ = anchorMax_ = Vector2::Zero();
        });
    // The Transform is set after Reshape, which writes a local position of its own.
    Transform& t = GetTransform();
    Vector3 scale = t.LocalScale();
    if (scale.x != localScale.x || scale.y != localScale.y || scale.z != localScale.z)
        t.SetLocalScale(localScale);
    Vector3 position = t.LocalPosition();
    if (position.x != localPosition.x || position.y != localPosition.y || position.z != localPosition.z)
        t.SetLocalPosition(localPosition);
    // A root's reference point is zero, so its anchored and local positions are the same numbers.
    anchoredPosition_ = {localPosition.x, localPosition.y};
    appliedPosition_ = anchoredPosition_;
    applied_ = true;
}

} // namespace engine::ui
