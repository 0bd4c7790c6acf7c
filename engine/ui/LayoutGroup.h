#pragma once
// Places the active children of its rectangle in a row (horizontal) or a column (vertical), inside
// the padding and `spacing` apart. With child control on an axis the group sizes the children on
// it (their preferred sizes, plus a share of the space left by flexible size or force-expand);
// without it they keep their sizes and are only placed. Where the children leave room, the child
// alignment decides where they sit. Children are anchored to the group's top-left corner.
//
// Layout runs when the canvases update and in LayoutRebuilder::ForceRebuildLayoutImmediate.
#include "engine/core/Behaviour.h"

namespace engine {
template<class T> class FieldTable;
}

namespace engine::ui {

class RectTransform;

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Behaviour {
public:
    RectOffset Padding() const { return {left_, right_, top_, bottom_}; }
    void SetPadding(RectOffset padding);
    float Spacing() const { return spacing_; }
    void SetSpacing(float spacing) { spacing_ = spacing; }
    TextAnchor ChildAlignment() const { return childAlignment_; }
    void SetChildAlignment(TextAnchor anchor) { childAlignment_ = anchor; }
    bool ChildControlWidth() const { return childControlWidth_; }
    void SetChildControlWidth(bool v) { childControlWidth_ = v; }
    bool ChildControlHeight() const { return childControlHeight_; }
    void SetChildControlHeight(bool v) { childControlHeight_ = v; }
    bool ChildForceExpandWidth() const { return childForceExpandWidth_; }
    void SetChildForceExpandWidth(bool v) { childForceExpandWidth_ = v; }
    bool ChildForceExpandHeight() const { return childForceExpandHeight_; }
    void SetChildForceExpandHeight(bool v) { childForceExpandHeight_ = v; }

    virtual bool IsVertical() const = 0;

    // Places and sizes the children now, widths first.
    void SetLayout();
    // One axis only (0 horizontal, 1 vertical); the rebuild runs every width of a subtree first.
    void SetLayout(int axis);

    // The sizes a rectangle asks of a layout on one axis (0 horizontal, 1 vertical): from its
    // layout group when it has one, else its LayoutElement, else its current size.
    static float PreferredSize(const RectTransform& rect, int axis);
    static float FlexibleSize(const RectTransform& rect, int axis);

    // Serialized fields: padding (left, right, top, bottom), spacing, childAlignment, and the
    // control and force-expand flags.
    static void RegisterFields(FieldTable<LayoutGroup>& table);

private:
    float PreferredOfGroup(int axis) const;

    int left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
    float spacing_ = 0;
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;
    bool childControlWidth_ = true;
    bool childControlHeight_ = true;
    bool childForceExpandWidth_ = true;
    bool childForceExpandHeight_ = true;
};

} // namespace engine::ui
