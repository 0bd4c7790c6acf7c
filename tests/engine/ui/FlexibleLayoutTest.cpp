#include "engine/ui/FlexibleLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine::ui {
namespace {

using gctest::TopLeft;
using gctest::UiWorld;

class FlexibleLayoutTest : public ::testing::Test {
protected:
    FlexibleLayoutTest() : world("1920x1080")
    {
        canvas = UiWorld::MakeCanvas("canvas");
        panel = UiWorld::MakeRect("panel", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 400});
        flexible = panel->GetGameObject()->AddComponent<FlexibleLayout>();
        flexible->SetPadding({10, 20, 30, 40});
        flexible->SetSpacing({5, 8});
    }
    Ref<RectTransform> Child(const std::string& name, Vector2 size)
    {
        return UiWorld::MakeRect(name, panel, {0.5f, 0.5f}, {0.5f, 0.5f}, size, {0.5f, 0.5f});
    }

    UiWorld world;
    Ref<Canvas> canvas;
    Ref<RectTransform> panel;
    Ref<FlexibleLayout> flexible;
};

// 300 wide less 10 + 20 padding: rows are 270 wide.
TEST_F(FlexibleLayoutTest, ChildrenFillRowsAndWrapAtTheWidth)
{
    struct Expected {
        const char* name;
        Vector2 size;
        Vector2 topLeft;
    };
    const Expected children[] = {
        {"a", {100, 40}, {10, 30}},
        {"b", {100, 60}, {115, 30}},
        // 205 + 5 + 80 > 270: a new row under the tallest of the first (30 + 60 + 8).
        {"c", {80, 20}, {10, 98}},
        // 80 + 5 + 185 = 270 fits exactly.
        {"d", {185, 10}, {95, 98}},
        // Wider than a row: a row of its own.
        {"wide", {400, 30}, {10, 126}},
        {"e", {50, 10}, {10, 164}},
    };
    std::vector<Ref<RectTransform>> rects;
    for (const auto& c : children)
        rects.push_back(Child(c.name, c.size));
    auto hidden = Child("hidden", {500, 500});
    hidden->GetGameObject()->SetActive(false);
    auto ignored = Child("ignored", {500, 500});
    ignored->GetGameObject()->AddComponent<LayoutElement>()->SetIgnoreLayout(true);

    flexible->LayoutImmediate();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        EXPECT_EQ(TopLeft(*rects[i]), children[i].topLeft) << children[i].name;
        EXPECT_EQ(rects[i]->Size(), children[i].size) << children[i].name;
    }
    EXPECT_EQ(flexible->RowCount(), 4);
    // 164 + 10 for the last row, then the bottom padding.
    EXPECT_FLOAT_EQ(flexible->PreferredHeight(), 214);
}

TEST_F(FlexibleLayoutTest, PreferredSizesOfChildrenAreUsedAndAnEmptyLayoutHasOnlyItsPadding)
{
    EXPECT_FLOAT_EQ(flexible->PreferredHeight(), 70);
    flexible->LayoutImmediate();
    EXPECT_EQ(flexible->RowCount(), 0);

    auto a = Child("a", {10, 10});
    auto element = a->GetGameObject()->AddComponent<LayoutElement>();
    element->SetPreferredWidth(200);
    element->SetPreferredHeight(50);
    auto b = Child("b", {100, 20});
    flexible->LayoutImmediate();
    EXPECT_EQ(a->Size(), (Vector2 {200, 50}));
    EXPECT_EQ(TopLeft(*b), (Vector2 {10, 88}));

    // A narrower rectangle than its padding leaves no width: every child gets a row.
    panel->SetSizeDelta({20, 400});
    flexible->LayoutImmediate();
    EXPECT_FLOAT_EQ(flexible->ContentWidth(), 0);
    EXPECT_EQ(flexible->RowCount(), 2);
}

TEST_F(FlexibleLayoutTest, TheRebuildAndTheFrameLayOutAndAParentSizesItByItsRows)
{
    auto a = Child("a", {200, 40});
    auto b = Child("b", {200, 40});
    LayoutRebuilder::ForceRebuildLayoutImmediate(*panel);
    EXPECT_EQ(TopLeft(*b), (Vector2 {10, 78}));

    // A disabled layout is left out of the rebuild but still lays out when asked to.
    flexible->SetEnabled(false);
    b->SetAnchoredPosition({0, 0});
    LayoutRebuilder::ForceRebuildLayoutImmediate(*panel);
    EXPECT_NE(TopLeft(*b), (Vector2 {10, 78}));
    flexible->LayoutImmediate();
    EXPECT_EQ(TopLeft(*b), (Vector2 {10, 78}));
    flexible->SetEnabled(true);

    // Inside a column that sizes its children, the panel is as tall as its rows.
    auto column = UiWorld::MakeRect("column", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 1000});
    auto group = column->GetGameObject()->AddComponent<VerticalLayoutGroup>();
    group->SetChildForceExpandHeight(false);
    group->SetChildControlWidth(false);
    panel->GetTransform().SetParent(&column->GetTransform());
    b->SetAnchoredPosition({0, 0});
    world.Tick();
    EXPECT_FLOAT_EQ(panel->Size().y, 30 + 40 + 8 + 40 + 40);
    EXPECT_EQ(TopLeft(*b), (Vector2 {10, 78}));
}

// A column that sets the panel's width asks for its height at that width in the same pass: two
// 200-wide children share one row at 570 (600 less the padding) where they took two at 270, also
// when a group between the two passes the width on.
TEST_F(FlexibleLayoutTest, AParentThatResizesItGetsTheHeightOfTheNewWidthAtOnce)
{
    Child("a", {200, 40});
    Child("b", {200, 40});
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "through a middle group" : "directly in the column");
        panel->SetSizeDelta({300, 400});
        auto column = UiWorld::MakeRect("column", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 1000});
        auto group = column->GetGameObject()->AddComponent<VerticalLayoutGroup>();
        group->SetChildForceExpandHeight(false);
        Ref<RectTransform> parent = column;
        if (nested) {
            parent = UiWorld::MakeRect("middle", column, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100});
            parent->GetGameObject()->AddComponent<VerticalLayoutGroup>()->SetChildForceExpandHeight(false);
        }
        panel->GetTransform().SetParent(&parent->GetTransform());
        LayoutRebuilder::ForceRebuildLayoutImmediate(*column);
        EXPECT_FLOAT_EQ(panel->Size().x, 600);
        EXPECT_EQ(flexible->RowCount(), 1);
        EXPECT_FLOAT_EQ(panel->Size().y, 30 + 40 + 40);
        panel->GetTransform().SetParent(&canvas->GetTransform());
        Object::DestroyImmediate(column->GetGameObject().Get());
    }
}

} // namespace
} // namespace engine::ui
