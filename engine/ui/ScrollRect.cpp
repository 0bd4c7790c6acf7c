/*
 * Scrolls by shifting the content's anchored position. Wheel input and normalized positions are
 * both worked out from the two rectangles in the viewport's space, and both end in MoveContent,
 * which applies the shift and raises the event.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

GC_REGISTER_COMPONENT(engine::ui::ScrollRect)

namespace engine::ui {
namespace {

// Content of 300 starting at -50 in a view of 100 starting at 0 hides 200, which gives 0.25. When
// nothing is hidden the fraction has no meaning, so the answer is 1 or 0 depending on whether the
// content starts before the view.
float AxisPosition(float contentMin, float contentSize, float viewMin, float viewSize)
{
    float hidden = contentSize - viewSize;
    if (hidden <= 0)
        return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / hidden;
}

} // namespace

void ScrollRect::RegisterFields(FieldTable<ScrollRect>& table)
{
    table.Field("content", &ScrollRect::content_)
        .Field("viewport", &ScrollRect::viewport_)
        .Field("horizontal", &ScrollRect::horizontal_)
        .Field("vertical", &ScrollRect::vertical_)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity_);
}

RectTransform* ScrollRect::ViewRect() const
{
    if (viewport_)
        return viewport_.Get();
    return GetComponent<RectTransform>().Get();
}

// False when there is no content or view rectangle; the outputs are then left unset and must not
// be read.
bool ScrollRect::Bounds(Rect& content, Rect& view) const
{
    RectTransform* viewRect = ViewRect();
    if (!content_ || !viewRect)
        return false;
    view = viewRect->GetRect();
    content = content_->RectIn(viewRect->GetTransform());
    return true;
}

Vector2 ScrollRect::NormalizedPosition() const
{
    Rect content, view;
    if (!Bounds(content, view))
        return Vector2::Zero();
    return {AxisPosition(content.x, content.width, view.x, view.width),
        AxisPosition(content.y, content.height, view.y, view.height)};
}

// The fraction is not clamped, and the horizontal and vertical flags are not consulted. With the
// view at 0 and 200 hidden, 0.5 puts the content's edge at -100.
void ScrollRect::SetNormalizedPosition(Vector2 position)
{
    Rect content, view;
    if (!Bounds(content, view))
        return;
    Vector2 delta;
    if (content.width > view.width)
        delta.x = (view.x - position.x * (content.width - view.width)) - content.x;
    if (content.height > view.height)
        delta.y = (view.y - position.y * (content.height - view.height)) - content.y;
    MoveContent(delta);
}

// Needs content_ to be set, which both callers establish through Bounds. A zero shift raises no
// event.
void ScrollRect::MoveContent(Vector2 delta)
{
    if (delta.x == 0 && delta.y == 0)
        return;
    content_->SetAnchoredPosition(content_->AnchoredPosition() + delta);
    onValueChanged_.Invoke(NormalizedPosition());
}

void ScrollRect::OnScroll(PointerEventData& data)
{
    if (!IsActiveAndEnabled())
        return;
    Rect content, view;
    if (!Bounds(content, view))
        return;
    // A wheel turned away from the player shows what lies above: the content moves down.
    Vector2 delta {data.scrollDelta.x, -data.scrollDelta.y};
    // A view that scrolls one way also takes the stronger delta of the other axis: a vertical one
    // turns (3, -1) into (0, 3).
    if (vertical_ && !horizontal_ && std::fabs(delta.x) > std::fabs(delta.y))
        delta = {0, delta.x};
    if (horizontal_ && !vertical_ && std::fabs(delta.y) > std::fabs(delta.x))
        delta = {delta.y, 0};
    delta *= scrollSensitivity_;
    Vector2 move;
    // The size test also keeps the clamp limits in order. Content of 300 in a view from 0 to 100
    // may start between -200 and 0.
    if (horizontal_ && content.width > view.width)
        move.x = std::clamp(content.x + delta.x, view.XMax() - content.width, view.x) - content.x;
    if (vertical_ && content.height > view.height)
        move.y = std::clamp(content.y + delta.y, view.YMax() - content.height, view.y) - content.y;
    MoveContent(move);
}

} // namespace engine::ui
