/*
 * Wraps children into rows with one routine, Arrange, that serves both measuring and placing.
 * PreferredHeight runs it without collecting rows, while LayoutImmediate collects them and then
 * moves the children along one axis. The width pass has to run before the height pass, because a
 * child's preferred height may depend on the width it was given.
 */
#include "engine/ui/FlexibleLayout.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/detail/LayoutPlacement.h"

GC_REGISTER_COMPONENT(engine::ui::FlexibleLayout)

namespace engine::ui {

struct FlexibleLayout::Row {
    struct Cell {
        RectTransform* rect;
        // Measured from the left edge of the rectangle, left padding included.
        float x;
        Vector2 size;
    };
    std::vector<Cell> cells;
    float y = 0;
};

void FlexibleLayout::RegisterFields(FieldTable<FlexibleLayout>& table)
{
    table.Field("paddingLeft", &FlexibleLayout::left_)
        .Field("paddingRight", &FlexibleLayout::right_)
        .Field("paddingTop", &FlexibleLayout::top_)
        .Field("paddingBottom", &FlexibleLayout::bottom_)
        .Field("spacing", &FlexibleLayout::spacing_);
}

void FlexibleLayout::SetPadding(RectOffset padding)
{
    left_ = padding.left;
    right_ = padding.right;
    top_ = padding.top;
    bottom_ = padding.bottom;
}

float FlexibleLayout::ContentWidth() const
{
    auto rect = GetComponent<RectTransform>();
    if (!rect)
        return 0;
    return std::max(rect->Size().x - static_cast<float>(left_ + right_), 0.0f);
}

// Walks the children with a cursor. At width 100 and spacing 10, children 40, 40 and 30 wide give
// x = 0 and 50 in the first row; the third would end at 90 + 10 + 30 = 130, so it opens the second
// row.
float FlexibleLayout::Arrange(std::vector<Row>* rows, bool heights) const
{
    auto rect = GetComponent<RectTransform>();
    if (!rect)
        return 0;
    const float width = ContentWidth();
    const auto children = detail::LaidOutChildren(*rect);
    float y = static_cast<float>(top_);
    float x = 0;
    float rowHeight = 0;
    bool rowOpen = false;
    Row row;
    auto closeRow = [&] {
        // Makes the closing call after the loop harmless when there are no children: no empty row
        // is added and the height is just the padding.
        if (!rowOpen)
            return;
        if (rows) {
            row.y = y;
            rows->push_back(std::move(row));
            row = Row {};
        }
        y += rowHeight + spacing_.y;
        x = 0;
        rowHeight = 0;
        rowOpen = false;
    };
    for (RectTransform* child : children) {
        Vector2 size {LayoutGroup::PreferredSize(*child, 0), heights ? LayoutGroup::PreferredSize(*child, 1) : 0};
        size.x = std::max(size.x, 0.0f);
        size.y = std::max(size.y, 0.0f);
        // A child that does not fit what is left of the row starts the next one; the first child of
        // a row always stays there, however wide it is.
        if (rowOpen && x + spacing_.x + size.x > width)
            closeRow();
        // Spacing goes only between neighbours, so the first child of a row starts right at the
        // padding.
        if (rowOpen)
            x += spacing_.x;
        if (rows)
            row.cells.push_back({child, static_cast<float>(left_) + x, size});
        x += size.x;
        rowHeight = std::max(rowHeight, size.y);
        rowOpen = true;
    }
    closeRow();
    // The spacing after the last row is not part of the height.
    if (y > static_cast<float>(top_))
        y -= spacing_.y;
    return y + static_cast<float>(bottom_);
}

float FlexibleLayout::PreferredHeight() const { return Arrange(nullptr); }

void FlexibleLayout::LayoutImmediate()
{
    LayoutImmediate(0);
    LayoutImmediate(1);
}

void FlexibleLayout::LayoutImmediate(int axis)
{
    std::vector<Row> rows;
    // In the width pass the heights are all taken as 0, so the rows' `y` is not usable; only the
    // height pass reads it. Wrapping looks at widths alone, so the missing heights do not change
    // which row a child lands in.
    Arrange(&rows, axis == 1);
    rowCount_ = static_cast<int>(rows.size());
    for (const Row& r : rows) {
        for (const auto& cell : r.cells) {
            if (axis == 0)
                detail::Place(*cell.rect, 0, cell.x, cell.size.x, true);
            else
                detail::Place(*cell.rect, 1, r.y, cell.size.y, true);
        }
    }
}

} // namespace engine::ui
