/*
 * Checks the sizes and places that row and column layout groups give their children. Each test
 * puts a group on the fixture's 300 x 400 panel, adds children, runs one layout pass and compares
 * the results with sums worked out by hand. The pass is started with LayoutRebuilder or
 * ForceUpdateCanvases, after all settings are made. Positions are measured from the panel's top
 * left corner with y going down.
 */
#include "engine/ui/LayoutGroup.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine::ui {
namespace {

using gctest::TopLeft;
using gctest::UiWorld;

class LayoutGroupTest : public ::testing::Test {
protected:
    LayoutGroupTest() : world("1920x1080")
    {
        canvas = UiWorld::MakeCanvas("canvas");
        panel = UiWorld::MakeRect("panel", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 400});
    }
    // The size given here is only a starting point: a group that controls its children replaces
    // it, and one that does not keeps it.
    Ref<RectTransform> Child(const char* name, Vector2 size)
    {
        return UiWorld::MakeRect(name, panel, {0.5f, 0.5f}, {0.5f, 0.5f}, size);
    }

    UiWorld world;
    Ref<Canvas> canvas;
    Ref<RectTransform> panel;
};

TEST_F(LayoutGroupTest, AColumnSharesItsHeightAndFillsItsWidth)
{
    auto group = panel->GetGameObject()->AddComponent<VerticalLayoutGroup>();
    // The order is left, right, top, bottom: 300 - 10 - 20 leaves the width of 270 expected below,
    // and the first child starts at (10, 30).
    group->SetPadding({10, 20, 30, 40});
    group->SetSpacing(5);
    auto a = Child("a", {50, 50});
    auto b = Child("b", {50, 100});
    auto fixed = Child("fixed", {50, 60});
    auto element = fixed->GetGameObject()->AddComponent<LayoutElement>();
    element->SetPreferredHeight(60);
    element->SetFlexibleHeight(0);
    // With forced expansion off, the spare height is shared by the flexible weights alone: 1 for
    // a, 3 for b and 0 for fixed, which stays at 60.
    group->SetChildForceExpandHeight(false);
    // No preferred height is set on a and b, so their own 50 and 100 are what the shares are added
    // to.
    a->GetGameObject()->AddComponent<LayoutElement>()->SetFlexibleHeight(1);
    b->GetGameObject()->AddComponent<LayoutElement>()->SetFlexibleHeight(3);
    LayoutRebuilder::ForceRebuildLayoutImmediate(*panel);

    // 400 - 30 - 40 = 330 tall inside; 50 + 100 + 60 + 2 x 5 = 220; 110 left: a +27.5, b +82.5.
    EXPECT_NEAR(a->GetRect().height, 77.5f, 1e-3);
    EXPECT_NEAR(b->GetRect().height, 182.5f, 1e-3);
    EXPECT_NEAR(fixed->GetRect().height, 60, 1e-3);
    EXPECT_NEAR(a->GetRect().width, 270, 1e-3);
    EXPECT_EQ(TopLeft(*a), (Vector2 {10, 30}));
    // Each top is the one before plus height and spacing: 30 + 77.5 + 5 = 112.5, then 112.5 +
    // 182.5 + 5 = 300.
    EXPECT_EQ(TopLeft(*b), (Vector2 {10, 112.5f}));
    EXPECT_EQ(TopLeft(*fixed), (Vector2 {10, 300}));
}

TEST_F(LayoutGroupTest, ARowWithoutControlOnlyPlacesAndAligns)
{
    auto group = panel->GetGameObject()->AddComponent<HorizontalLayoutGroup>();
    group->SetChildControlWidth(false);
    group->SetChildControlHeight(false);
    group->SetChildForceExpandWidth(false);
    group->SetChildAlignment(TextAnchor::MiddleCenter);
    group->SetSpacing(10);
    auto a = Child("a", {50, 20});
    auto b = Child("b", {70, 40});
    // An inactive child and one that ignores the layout, both wider than the panel: if either were
    // counted, the sums below would be far off.
    auto hidden = Child("hidden", {500, 500});
    hidden->GetGameObject()->SetActive(false);
    auto ignored = Child("ignored", {500, 500});
    ignored->GetGameObject()->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
    Canvas::ForceUpdateCanvases();

    // 50 + 10 + 70 = 130 in 300: 85 on each side; heights kept and centred in 400.
    EXPECT_EQ(TopLeft(*a), (Vector2 {85, 190}));
    // 85 + 50 + 10 = 145 across; down, (400 - 40) / 2 = 180, as for a (400 - 20) / 2 = 190.
    EXPECT_EQ(TopLeft(*b), (Vector2 {145, 180}));
    EXPECT_EQ(a->GetRect().height, 20);
    EXPECT_EQ(ignored->GetRect().width, 500);
    // Axis 0 is the width, and the 130 leaves out the hidden and the ignored child.
    EXPECT_EQ(group->PreferredSize(*panel, 0), 130);
}

TEST_F(LayoutGroupTest, NestedGroupsAskTheirChildrenForTheirSize)
{
    auto column = panel->GetGameObject()->AddComponent<VerticalLayoutGroup>();
    column->SetChildForceExpandHeight(false);
    auto row = Child("row", {10, 10});
    auto rowGroup = row->GetGameObject()->AddComponent<HorizontalLayoutGroup>();
    rowGroup->SetPadding({0, 0, 5, 5});
    auto icon = UiWorld::MakeRect("icon", row, {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 40});
    auto label = UiWorld::MakeRect("label", row, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 30});
    // One rebuild from the panel has to reach the inner row too. The column needs the row's height
    // first, 40 for the icon plus 5 + 5 padding = 50, in place of the 10 it was made with.
    LayoutRebuilder::ForceRebuildLayoutImmediate(*panel);
    // The row is as tall as its tallest child plus its padding, and lays its children in it.
    EXPECT_NEAR(row->GetRect().height, 50, 1e-3);
    EXPECT_NEAR(row->GetRect().width, 300, 1e-3);
    EXPECT_NEAR(icon->GetRect().height, 40, 1e-3);
    EXPECT_EQ(TopLeft(*label).y, 5);
}

} // namespace
} // namespace engine::ui
