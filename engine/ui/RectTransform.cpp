#include "engine/ui/RectTransform.h"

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

void CollectSubtree(RectTransform& rect, std::vector<std::pair<RectTransform*, Vector2>>& out)
{
    out.emplace_back(&rect, rect.AnchoredPosition());
    Transform& t = rect.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i)
        if (auto child = t.GetChild(i)->GetComponent<RectTransform>())
            CollectSubtree(*child, out);
}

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

Vector2 RectTransform::AnchoredPosition() const
{
    if (!applied_ || !GetGameObject())
        return anchoredPosition_;
    Vector3 local = GetTransform().LocalPosition();
    return anchoredPosition_ + Vector2 {local.x - appliedPosition_.x, local.y - appliedPosition_.y};
}

Vector2 RectTransform::OffsetMin() const
{
    return AnchoredPosition() - Vector2::Scale(sizeDelta_, pivot_);
}

Vector2 RectTransform::OffsetMax() const
{
    return AnchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::One() - pivot_);
}

Vector2 RectTransform::Size() const
{
    const RectTransform* parent = ParentRect();
    if (!parent)
        return sizeDelta_;
    return Vector2::Scale(anchorMax_ - anchorMin_, parent->Size()) + sizeDelta_;
}

Rect RectTransform::GetRect() const
{
    Vector2 size = Size();
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const
{
    Rect r = GetRect();
    return {Vector3 {r.XMin(), r.YMin(), 0}, Vector3 {r.XMin(), r.YMax(), 0}, Vector3 {r.XMax(), r.YMax(), 0},
        Vector3 {r.XMax(), r.YMin(), 0}};
}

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

Vector2 RectTransform::AnchorReference() const
{
    const RectTransform* parent = ParentRect();
    if (!parent)
        return Vector2::Zero();
    Rect pr = parent->GetRect();
    Vector2 a = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
    return {pr.x + a.x * pr.width, pr.y + a.y * pr.height};
}

void RectTransform::WriteAnchoredPosition(Vector2 anchored)
{
    anchoredPosition_ = anchored;
    Vector2 local = AnchorReference() + anchored;
    Transform& t = GetTransform();
    t.SetLocalPosition({local.x, local.y, t.LocalPosition().z});
    appliedPosition_ = local;
    applied_ = true;
}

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
    Reshape([&] { anchorMin_ = v; });
}

void RectTransform::SetAnchorMax(Vector2 v)
{
    Reshape([&] { anchorMax_ = v; });
}

void RectTransform::SetAnchoredPosition(Vector2 v) { WriteAnchoredPosition(v); }

void RectTransform::SetSizeDelta(Vector2 v)
{
    Reshape([&] { sizeDelta_ = v; });
}

void RectTransform::SetPivot(Vector2 v)
{
    Reshape([&] { pivot_ = v; });
}

void RectTransform::SetOffsetMin(Vector2 v)
{
    Vector2 shift = v - OffsetMin();
    Vector2 anchored = AnchoredPosition() + Vector2::Scale(shift, Vector2::One() - pivot_);
    Reshape([&] { sizeDelta_ -= shift; });
    WriteAnchoredPosition(anchored);
}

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
    if (axis == 0)
        delta.x = size - parentSize.x * (anchorMax_.x - anchorMin_.x);
    else
        delta.y = size - parentSize.y * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(delta);
}

void RectTransform::SetRootLayout(Vector2 size, Vector3 localPosition, Vector3 localScale)
{
    Reshape([&] {
        sizeDelta_ = size;
        pivot_ = {0.5f, 0.5f};
        anchorMin_ = anchorMax_ = Vector2::Zero();
    });
    Transform& t = GetTransform();
    t.SetLocalScale(localScale);
    t.SetLocalPosition(localPosition);
    anchoredPosition_ = {localPosition.x, localPosition.y};
    appliedPosition_ = anchoredPosition_;
    applied_ = true;
}

} // namespace engine::ui
