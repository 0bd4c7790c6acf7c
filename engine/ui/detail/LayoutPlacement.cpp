/*
 * Picks the children a layout handles and turns a position measured from the parent's top-left
 * corner into anchors, size and anchored position. LaidOutChildren filters through ElementOf;
 * Place handles one axis per call, so a full placement takes two calls.
 */
#include "engine/ui/detail/LayoutPlacement.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui::detail {

Ref<LayoutElement> ElementOf(const RectTransform& rect)
{
    auto element = rect.GetComponent<LayoutElement>();
    // A disabled element counts as none, so its IgnoreLayout flag has no effect in LaidOutChildren
    // either.
    return element && element->IsEnabled() ? element : Ref<LayoutElement>();
}

std::vector<RectTransform*> LaidOutChildren(const RectTransform& rect)
{
    std::vector<RectTransform*> out;
    Transform& t = rect.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) {
        Transform* child = t.GetChild(i);
        if (!child->GetGameObject()->ActiveSelf())
            continue;
        auto childRect = child->GetComponent<RectTransform>();
        if (!childRect)
            continue;
        if (auto element = ElementOf(*childRect); element && element->IgnoreLayout())
            continue;
        out.push_back(childRect.Get());
    }
    return out;
}

float AlignmentFraction(TextAnchor anchor, int axis)
{
    int index = static_cast<int>(anchor);
    // Reads the enum as rows of three: index 5 gives column 2, so 1.0 horizontally, and row 1, so
    // 0.5 vertically.
    return axis == 0 ? (index % 3) * 0.5f : (index / 3) * 0.5f;
}

void Place(RectTransform& rect, int axis, float pos, float size, bool setSize)
{
    rect.SetAnchorMin({0, 1});
    rect.SetAnchorMax({0, 1});
    Vector2 delta = rect.SizeDelta();
    if (setSize) {
        (axis == 0 ? delta.x : delta.y) = size;
        rect.SetSizeDelta(delta);
    } else {
        size = axis == 0 ? delta.x : delta.y;
    }
    // y grows upwards, hence the minus below: pos 10, size 40 and pivot.y 0.5 give -(10 + 20) =
    // -30.
    Vector2 anchored = rect.AnchoredPosition();
    Vector2 pivot = rect.Pivot();
    if (axis == 0)
        anchored.x = pos + size * pivot.x;
    else
        anchored.y = -(pos + size * (1 - pivot.y));
    rect.SetAnchoredPosition(anchored);
}

} // namespace engine::ui::detail
