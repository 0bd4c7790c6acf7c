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

void Rebuild(RectTransform& rect)
{
    if (!rect.GetGameObject()->ActiveInHierarchy())
        return;
    if (auto group = GroupOf(rect))
        group->SetLayout();
    if (auto flexible = FlexibleOf(rect))
        flexible->LayoutImmediate();
    Transform& t = rect.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i)
        if (auto child = t.GetChild(i)->GetComponent<RectTransform>())
            Rebuild(*child);
}

} // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) { Rebuild(root); }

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
    if (auto group = GroupOf(rect))
        return group->PreferredOfGroup(axis);
    // Rows wrap at the width they are given, so only their height follows from the children.
    if (auto flexible = FlexibleOf(rect); flexible && axis == 1)
        return flexible->PreferredHeight();
    if (auto element = ElementOf(rect)) {
        float preferred = axis == 0 ? element->PreferredWidth() : element->PreferredHeight();
        float minimum = axis == 0 ? element->MinWidth() : element->MinHeight();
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

void LayoutGroup::SetLayout()
{
    auto rect = GetComponent<RectTransform>();
    if (!rect)
        return;
    auto children = LaidOutChildren(*rect);
    if (children.empty())
        return;
    Vector2 size = rect->Size();
    int main = IsVertical() ? 1 : 0;
    int cross = 1 - main;
    auto paddingStart = [&](int axis) { return static_cast<float>(axis == 0 ? left_ : top_); };
    auto available = [&](int axis) {
        return (axis == 0 ? size.x : size.y) - static_cast<float>(axis == 0 ? left_ + right_ : top_ + bottom_);
    };
    auto control = [&](int axis) { return axis == 0 ? childControlWidth_ : childControlHeight_; };
    auto expand = [&](int axis) { return axis == 0 ? childForceExpandWidth_ : childForceExpandHeight_; };
    auto current = [](const RectTransform& r, int axis) { return axis == 0 ? r.Size().x : r.Size().y; };

    // Main axis: sizes, then the space left over shared out or used for alignment.
    std::vector<float> sizes;
    std::vector<float> weights;
    float total = spacing_ * static_cast<float>(children.size() - 1);
    for (RectTransform* child : children) {
        float s = control(main) ? PreferredSize(*child, main) : current(*child, main);
        float w = std::max(FlexibleSize(*child, main), expand(main) ? 1.0f : 0.0f);
        sizes.push_back(s);
        weights.push_back(w);
        total += s;
    }
    float surplus = available(main) - total;
    float weightSum = 0;
    for (float w : weights)
        weightSum += w;
    std::vector<float> slots = sizes;
    if (surplus > 0 && weightSum > 0) {
        for (std::size_t i = 0; i < children.size(); ++i) {
            slots[i] += surplus * weights[i] / weightSum;
            if (control(main))
                sizes[i] = slots[i];
        }
        surplus = 0;
    }
    float pos = paddingStart(main) + std::max(surplus, 0.0f) * AlignmentFraction(childAlignment_, main);
    for (std::size_t i = 0; i < children.size(); ++i) {
        float inSlot = (slots[i] - sizes[i]) * AlignmentFraction(childAlignment_, main);
        Place(*children[i], main, pos + inSlot, sizes[i], control(main));
        pos += slots[i] + spacing_;
    }

    // Cross axis: each child on its own.
    float room = available(cross);
    for (RectTransform* child : children) {
        float s = current(*child, cross);
        if (control(cross)) {
            s = PreferredSize(*child, cross);
            if (expand(cross) || FlexibleSize(*child, cross) > 0)
                s = std::max(s, room);
        }
        float offset = std::max(room - s, 0.0f) * AlignmentFraction(childAlignment_, cross);
        Place(*child, cross, paddingStart(cross) + offset, s, control(cross));
    }
}

} // namespace engine::ui
