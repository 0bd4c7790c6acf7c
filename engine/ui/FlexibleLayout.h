#pragma once
// Lays the active children of its rectangle out in rows, left to right inside the padding, each
// child at its preferred size (LayoutGroup::PreferredSize); a child that would cross the right
// edge of the padded area starts a new row (a child wider than the area has a row of its own).
// Rows are `spacing.y` apart, children in a row `spacing.x` apart; a row is as tall as its
// tallest child and its children sit at its top. Children are anchored to the top-left corner.
//
// Layout runs with the other layouts (when the canvases update, in
// LayoutRebuilder::ForceRebuildLayoutImmediate) and at once in LayoutImmediate. The height the
// rows take (padding included) is its preferred height, so a flexible layout inside a layout
// group or a scroll view's content is sized by its rows.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {
template<class T> class FieldTable;
}

namespace engine::ui {

class RectTransform;

class FlexibleLayout : public Behaviour {
public:
    RectOffset Padding() const { return {left_, right_, top_, bottom_}; }
    void SetPadding(RectOffset padding);
    Vector2 Spacing() const { return spacing_; }
    void SetSpacing(Vector2 spacing) { spacing_ = spacing; }

    // Lays the children out now (also while disabled: the caller asked for it), widths first.
    void LayoutImmediate();
    // One axis only (0: where each child sits in its row and its width; 1: the rows' heights).
    void LayoutImmediate(int axis);

    // The number of rows of the last layout.
    int RowCount() const { return rowCount_; }
    // The width available to the rows: the rectangle's width less the padding, never below 0.
    float ContentWidth() const;
    // The height the rows take for the current children and width, padding included.
    float PreferredHeight() const;

    // Serialized fields: paddingLeft, paddingRight, paddingTop, paddingBottom, spacing.
    static void RegisterFields(FieldTable<FlexibleLayout>& table);

private:
    struct Row;
    // Where each child goes, without moving anything; returns the rows' total height. Without
    // `heights` the children's heights are not asked for (the widths pass needs none).
    float Arrange(std::vector<Row>* rows, bool heights = true) const;

    int left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
    Vector2 spacing_ {0, 0};
    int rowCount_ = 0;
};

} // namespace engine::ui
