/*
 * Sizes and places the children of layout groups one axis at a time, and rebuilds whole subtrees
 * of nested layouts. The rebuild visits parents before children and runs SetLayout or the flexible
 * layout on each rectangle. SetLayout asks PreferredSize for the children it controls, which goes
 * back through PreferredOfGroup for nested groups, so sizes are gathered from the bottom up while
 * positions are set from the top down. Widths must be done before heights.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/FlexibleLayout.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/detail/LayoutPlacement.h"

GC_REGISTER_COMPONENT(engine::ui::HorizontalLayoutGroup)
GC_REGISTER_COMPONENT(engine::ui::VerticalLayoutGroup)

namespace engine::ui {
namespace {

using detail::AlignmentFraction;
using detail::ElementOf;
using detail::LaidOutChildren;
using detail::Place;

// A disabled group counts as no group, so its rectangle is then measured by its layout element or
// its current size.
Ref<LayoutGroup> GroupOf(const RectTransform& rect)
{
    auto group = rect.GetComponent<LayoutGroup>();
    return group && group->IsEnabled() ? group : Ref<LayoutGroup>();
}

Ref<FlexibleLayout> FlexibleOf(const RectTransform& rect)
{
    auto flexible = rect.GetComponent<FlexibleLayout>();
    return flexible && flexible->IsEnabled() ? flexible : Ref<FlexibleLayout>();
}

// One axis of the subtree, parents before children.
void Rebuild(RectTransform& rect, int axis)
{
    // An inactive object ends the walk here, so nothing below it is laid out either.
    if (!rect.GetGameObject()->ActiveInHierarchy())
        return;
    if (auto group = GroupOf(rect))
        group->SetLayout(axis);
    if (auto flexible = FlexibleOf(rect))
        flexible->LayoutImmediate(axis);
    // Descends only after this rectangle's own children have been placed, so a nested layout
    // divides up the size it was just given.
    Transform& t = rect.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i)
        if (auto child = t.GetChild(i)->GetComponent<RectTransform>())
            Rebuild(*child, axis);
}

} // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root)
{
    // Every width before any height: a height may follow from a width (rows that wrap), and the
    // widths are set top-down, so each height is asked for at the width the rectangle ends with.
    Rebuild(root, 0);
    Rebuild(root, 1);
}

void LayoutGroup::RegisterFields(FieldTable<LayoutGroup>& table)
{
    table.Field("paddingLeft", &LayoutGroup::left_)
        .Field("paddingRight", &LayoutGroup::right_)
        .Field("paddingTop", &LayoutGroup::top_)
        .Field("paddingBottom", &LayoutGroup::bottom_)
        .Field("spacing", &LayoutGroup::spacing_)
        .Field("childAlignment", &LayoutGroup::childAlignment_)
        .Field("childControlWidth", &LayoutGroup::childControlWidth_)
        .Field("childControlHeight", &LayoutGroup::childControlHeight_)
        .Field("childForceExpandWidth", &LayoutGroup::childForceExpandWidth_)
        .Field("childForceExpandHeight", &LayoutGroup::childForceExpandHeight_);
}

void LayoutGroup::SetPadding(RectOffset padding)
{
    left_ = padding.left;
    right_ = padding.right;
    top_ = padding.top;
    bottom_ = padding.bottom;
}

float LayoutGroup::PreferredSize(const RectTransform& rect, int axis)
{
    // The first source that applies wins: an enabled group, a flexible layout (height only), the
    // layout element, then the current size. A group therefore overrides a layout element on the
    // same object.
    if (auto group = GroupOf(rect))
        return group->PreferredOfGroup(axis);
    // Rows wrap at the width they are given, so only their height follows from the children.
    if (auto flexible = FlexibleOf(rect); flexible && axis == 1)
        return flexible->PreferredHeight();
    if (auto element = ElementOf(rect)) {
        float preferred = axis == 0 ? element->PreferredWidth() : element->PreferredHeight();
        float minimum = axis == 0 ? element->MinWidth() : element->MinHeight();
        // Zero counts as set. Preferred 50 with minimum 80 gives 80; preferred -1 with minimum 30
        // gives 30; with both at -1 the current size is used.
        if (preferred >= 0)
            return std::max(preferred, minimum);
        if (minimum >= 0)
            return minimum;
    }
    Vector2 size = rect.Size();
    return axis == 0 ? size.x : size.y;
}

float LayoutGroup::FlexibleSize(const RectTransform& rect, int axis)
{
    auto element = ElementOf(rect);
    if (!element)
        return 0;
    return std::max(axis == 0 ? element->FlexibleWidth() : element->FlexibleHeight(), 0.0f);
}

float LayoutGroup::PreferredOfGroup(int axis) const
{
    auto rect = GetComponent<RectTransform>();
    if (!rect)
        return 0;
    // True for height in a vertical group and for width in a horizontal one. Children of heights
    // 20 and 30 with spacing 5 and padding 4 + 4 need 20 + 30 + 5 + 8 = 63 when stacked, but 30 +
    // 8 = 38 side by side.
    bool alongMain = (axis == 1) == IsVertical();
    float total = 0;
    auto children = LaidOutChildren(*rect);
    for (RectTransform* child : children) {
        float size = PreferredSize(*child, axis);
        total = alongMain ? total + size : std::max(total, size);
    }
    if (alongMain && children.size() > 1)
        total += spacing_ * static_cast<float>(children.size() - 1);
    return total + (axis == 0 ? left_ + right_ : top_ + bottom_);
}

// Places the direct children only; it does not go on into nested groups as LayoutRebuilder does.
void LayoutGroup::SetLayout()
{
    SetLayout(0);
    SetLayout(1);
}

void LayoutGroup::SetLayout(int axis)
{
    auto rect = GetComponent<RectTransform>();
    if (!rect)
        return;
    auto children = LaidOutChildren(*rect);
    // The main-axis code relies on this: the size is unsigned, so `children.size() - 1` would wrap
    // to a huge number for an empty list.
    if (children.empty())
        return;
    Vector2 size = rect->Size();
    int main = IsVertical() ? 1 : 0;
    auto paddingStart = [&](int a) { return static_cast<float>(a == 0 ? left_ : top_); };
    auto available = [&](int a) {
        return (a == 0 ? size.x : size.y) - static_cast<float>(a == 0 ? left_ + right_ : top_ + bottom_);
    };
    const bool control = axis == 0 ? childControlWidth_ : childControlHeight_;
    const bool expand = axis == 0 ? childForceExpandWidth_ : childForceExpandHeight_;
    auto current = [axis](const RectTransform& r) { return axis == 0 ? r.Size().x : r.Size().y; };

    if (axis != main) {
        // Cross axis: each child on its own.
        float room = available(axis);
        for (RectTransform* child : children) {
            float s = current(*child);
            if (control) {
                s = PreferredSize(*child, axis);
                // Stretching never shrinks a child: in a room of 100, a preferred 60 becomes 100
                // but a preferred 120 stays 120 and overflows.
                if (expand || FlexibleSize(*child, axis) > 0)
                    s = std::max(s, room);
            }
            // A size of 60 in a room of 100 at fraction 0.5 is moved in by 20. A child larger than
            // the room gets no offset and starts at the padding.
            float offset = std::max(room - s, 0.0f) * AlignmentFraction(childAlignment_, axis);
            Place(*child, axis, paddingStart(axis) + offset, s, control);
        }
        return;
    }

    // Main axis: sizes, then the space left over shared out or used for alignment.
    std::vector<float> sizes;
    std::vector<float> weights;
    float total = spacing_ * static_cast<float>(children.size() - 1);
    for (RectTransform* child : children) {
        float s = control ? PreferredSize(*child, axis) : current(*child);
        // Forced expansion gives each child a weight of at least 1; a larger flexible size keeps
        // its own value.
        float w = std::max(FlexibleSize(*child, axis), expand ? 1.0f : 0.0f);
        sizes.push_back(s);
        weights.push_back(w);
        total += s;
    }
    float surplus = available(axis) - total;
    float weightSum = 0;
    for (float w : weights)
        weightSum += w;
    // A slot is the stretch of the axis a child is allotted, and its size is what it fills of
    // that. They differ only when space is shared out among children whose size the group does not
    // control.
    std::vector<float> slots = sizes;
    if (surplus > 0 && weightSum > 0) {
        for (std::size_t i = 0; i < children.size(); ++i) {
            // With 100 left over and weights 1 and 3, two children of 50 get slots of 75 and 125.
            slots[i] += surplus * weights[i] / weightSum;
            if (control)
                sizes[i] = slots[i];
        }
        // The slots have used up the surplus; leaving it would shift the whole line by the
        // alignment as well.
        surplus = 0;
    }
    // When the children need more than is available, the surplus is negative and counts as 0: they
    // start at the padding and run over the far end, without being shrunk.
    float pos = paddingStart(axis) + std::max(surplus, 0.0f) * AlignmentFraction(childAlignment_, axis);
    for (std::size_t i = 0; i < children.size(); ++i) {
        // A child of 50 kept at its own size in a slot of 75 sits 12.5 into it at fraction 0.5.
        float inSlot = (slots[i] - sizes[i]) * AlignmentFraction(childAlignment_, axis);
        Place(*children[i], axis, pos + inSlot, sizes[i], control);
        // Advances by the slot rather than the size, so the next child starts after the whole
        // allotted space.
        pos += slots[i] + spacing_;
    }
}

} // namespace engine::ui
