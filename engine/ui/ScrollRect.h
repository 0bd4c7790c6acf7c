#pragma once
// A scroll view: a content rectangle moved inside a viewport. The position is read and written as
// fractions (0 = left or bottom edge of the content in view, 1 = right or top edge), and the mouse
// wheel moves the content by the wheel delta times the scroll sensitivity, within the content's
// edges. An axis along which the content fits the viewport does not scroll.
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
template<class T> class FieldTable;
}

namespace engine::ui {

class RectTransform;

class ScrollRect : public Behaviour, public IScrollHandler {
public:
    Ref<RectTransform> Content() const { return content_; }
    void SetContent(Ref<RectTransform> content) { content_ = std::move(content); }
    // None means the scroll view's own rectangle.
    Ref<RectTransform> Viewport() const { return viewport_; }
    void SetViewport(Ref<RectTransform> viewport) { viewport_ = std::move(viewport); }
    bool Horizontal() const { return horizontal_; }
    void SetHorizontal(bool value) { horizontal_ = value; }
    bool Vertical() const { return vertical_; }
    void SetVertical(bool value) { vertical_ = value; }
    float ScrollSensitivity() const { return scrollSensitivity_; }
    void SetScrollSensitivity(float value) { scrollSensitivity_ = value; }

    Vector2 NormalizedPosition() const;
    void SetNormalizedPosition(Vector2 position);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }

    // Raised with the new normalized position whenever the content moves through this view.
    Event<Vector2>& OnValueChanged() { return onValueChanged_; }

    void OnScroll(PointerEventData& data) override;

    // Serialized fields: content, viewport, horizontal, vertical, scrollSensitivity.
    static void RegisterFields(FieldTable<ScrollRect>& table);

private:
    RectTransform* ViewRect() const;
    // The content's and the viewport's rectangles in the viewport's space.
    bool Bounds(Rect& content, Rect& view) const;
    void MoveContent(Vector2 delta);

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    float scrollSensitivity_ = 1;
    Event<Vector2> onValueChanged_;
};

} // namespace engine::ui
