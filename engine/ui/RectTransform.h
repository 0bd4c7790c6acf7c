#pragma once
// A UI rectangle: the layout part of a UI object, beside its Transform. The rectangle is anchored to
// the parent's rectangle (anchorMin/anchorMax as fractions of it), placed by anchoredPosition (the
// pivot's offset from the anchors' reference point) and sized by sizeDelta (what it adds to the
// anchors' span). A rectangle whose parent object has no RectTransform is a root: its size is its
// sizeDelta (a canvas sets it to the screen's).
//
// The Transform's local position is kept in step: every change of the layout writes it, and a
// change made to the Transform directly (a tween of the local position, SetParent keeping the world
// position) moves the anchored position by the same amount. Changing a rectangle's geometry keeps
// the anchored positions of the rectangles below it, so stretched children follow their parent.
//
//     rect->SetAnchorMin({0, 0}); rect->SetAnchorMax({1, 1});
//     rect->SetOffsetMin({10, 10}); rect->SetOffsetMax({-10, -10});   // 10 units inside the parent
//     engine::Rect r = rect->GetRect();                                 // in the rectangle's own space
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
template<class T> class FieldTable;
}

namespace engine::ui {

class RectTransform : public Component {
public:
    Vector2 AnchorMin() const { return anchorMin_; }
    Vector2 AnchorMax() const { return anchorMax_; }
    Vector2 AnchoredPosition() const;
    Vector2 SizeDelta() const { return sizeDelta_; }
    Vector2 Pivot() const { return pivot_; }
    // Lower-left corner relative to the lower-left anchor, and upper-right relative to the upper-right.
    Vector2 OffsetMin() const;
    Vector2 OffsetMax() const;

    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    // The anchored position stays, so the rectangle moves around its new pivot.
    void SetPivot(Vector2 v);
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    // The rectangle in its own local space: (-pivot * size, size).
    Rect GetRect() const;
    Vector2 Size() const;
    // Bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;
    // The box around the world corners as seen in `space`'s local coordinates.
    Rect RectIn(const Transform& space) const;

    // The RectTransform of the parent object; nullptr for a root rectangle.
    RectTransform* ParentRect() const;

    // Sizes one axis (0 horizontal, 1 vertical) to `size` with the anchors as they are.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // Root rectangles only: size, pivot and the Transform's local position and scale at once (canvases).
    void SetRootLayout(Vector2 size, Vector3 localPosition, Vector3 localScale);

    // Serialized fields: anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot, and the local
    // position last written to the Transform (applied, appliedPosition).
    static void RegisterFields(FieldTable<RectTransform>& table);

private:
    // The point the anchored position is measured from, in the parent's local space.
    Vector2 AnchorReference() const;
    void WriteAnchoredPosition(Vector2 anchored);
    // Runs `change` and then puts every rectangle of this subtree back at its anchored position.
    template<class F> void Reshape(F&& change);

    Vector2 anchorMin_ {0.5f, 0.5f};
    Vector2 anchorMax_ {0.5f, 0.5f};
    Vector2 anchoredPosition_ {0, 0};
    Vector2 sizeDelta_ {100, 100};
    Vector2 pivot_ {0.5f, 0.5f};
    bool applied_ = false;
    Vector2 appliedPosition_ {0, 0};
};

} // namespace engine::ui
