#pragma once
// What the layouts share: which children they lay out and how a child is put in place.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/LayoutGroup.h"

namespace engine::ui {
class LayoutElement;
class RectTransform;
} // namespace engine::ui

namespace engine::ui::detail {

// The rectangle's LayoutElement when it has an enabled one.
Ref<LayoutElement> ElementOf(const RectTransform& rect);
// The children a layout places: active, with a rectangle, not marked to ignore layout.
std::vector<RectTransform*> LaidOutChildren(const RectTransform& rect);
// Where in the free space along an axis the alignment puts the children: 0 start, 0.5 middle, 1 end.
float AlignmentFraction(TextAnchor anchor, int axis);
// Anchors `rect` to its parent's top-left corner and puts it at `pos` (from the parent's left or
// top edge) along `axis`, giving it `size` there when `setSize`.
void Place(RectTransform& rect, int axis, float pos, float size, bool setSize);

} // namespace engine::ui::detail
