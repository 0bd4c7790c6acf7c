/*
 * Checks how anchors, size delta, pivot and anchored position turn into a local rectangle and
 * pixel corners, against numbers worked out by hand. The tests share a fixture that starts an
 * engine with a fixed screen and puts a scaled root canvas in it. They add rectangles below that
 * canvas, change an input such as an offset, a size or the parent, and read the result back in
 * canvas units or in pixels. Pixel values are canvas units times the scale, with y growing upward
 * from the bottom-left corner of the screen.
 */
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/core/ObjectDocument.h"

namespace engine::ui {
namespace {

using gctest::UiWorld;

constexpr float kTol = 1e-3f;

// Takes world corners and local positions, which are Vector3, and leaves z out because the
// expected layout numbers are two-dimensional.
void ExpectNear(Vector3 actual, Vector2 expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTol);
    EXPECT_NEAR(actual.y, expected.y, kTol);
}

void ExpectNear(Vector2 actual, Vector2 expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTol);
    EXPECT_NEAR(actual.y, expected.y, kTol);
}

// The inputs of a rectangle, then its expected bounds relative to its own pivot in canvas units,
// then the expected bottom-left and top-right corners in pixels.
struct RectCase {
    const char* name;
    Vector2 anchorMin, anchorMax, sizeDelta, pivot, anchored;
    Rect rect;
    Vector2 worldMin, worldMax;
};

// A 1920 x 1080 screen under a canvas scaled by 2 (reference 960 x 540): the canvas is 960 x 540
// units, centred at pixel (960, 540), and every unit is two pixels.
class RectTransformTest : public ::testing::Test {
protected:
    // Has to be declared before the canvas: members are initialised in declaration order, and the
    // canvas is built on a running engine with a configured screen.
    UiWorld world {"1920x1080"};
    // Width and height give the same ratio (1920 / 960 and 1080 / 540 are both 2), so the match
    // value of 0 does not influence the scale.
    Ref<Canvas> canvas = UiWorld::MakeCanvas("canvas", {960, 540}, 0);
};

TEST_F(RectTransformTest, AnchorsPivotsAndNestingAgainstHandComputedNumbers)
{
    auto canvasRect = canvas->GetComponent<RectTransform>();
    // The rows below are computed from this width, so a wrong canvas ends the test here.
    ASSERT_NEAR(canvasRect->GetRect().width, 960, kTol);
    EXPECT_NEAR(canvas->ScaleFactor(), 2, kTol);

    // The last row, traced: the anchor is the canvas corner (960, 540), and the offset of -10 puts
    // the pivot at (950, 530). The pivot is the rectangle's top-right corner, so it spans (850,
    // 430) to (950, 530) in units, which doubles to (1700, 860) and (1900, 1060) in pixels.
    const RectCase cases[] = {
        {"pinned to the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0.5f, 0.5f}, {0, 0}, {-50, -25, 100, 50},
            {860, 490}, {1060, 590}},
        {"pinned bottom-left, pivot at its corner", {0, 0}, {0, 0}, {200, 100}, {0, 0}, {10, 20}, {0, 0, 200, 100},
            {20, 40}, {420, 240}},
        {"stretched with 10 and 20 units inside", {0, 0}, {1, 1}, {-20, -40}, {0.5f, 0.5f}, {0, 0},
            {-470, -250, 940, 500}, {20, 40}, {1900, 1040}},
        {"stretched along the top edge", {0, 1}, {1, 1}, {0, 60}, {0.5f, 1}, {0, 0}, {-480, -60, 960, 60}, {0, 960},
            {1920, 1080}},
        {"pinned top-right, pivot at its corner", {1, 1}, {1, 1}, {100, 100}, {1, 1}, {-10, -10},
            {-100, -100, 100, 100}, {1700, 860}, {1900, 1060}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rect = UiWorld::MakeRect(c.name, canvas, c.anchorMin, c.anchorMax, c.sizeDelta, c.pivot);
        rect->SetAnchoredPosition(c.anchored);
        EXPECT_EQ(rect->GetRect(), c.rect);
        // Corner 0 is bottom-left, 1 top-left and 2 top-right.
        auto corners = rect->GetWorldCorners();
        ExpectNear(corners[0], c.worldMin);
        ExpectNear(corners[2], c.worldMax);
        ExpectNear(corners[1], {c.worldMin.x, c.worldMax.y});
        ExpectNear(rect->AnchoredPosition(), c.anchored);
    }

    // Nested: the left half of the stretched rectangle above.
    auto outer = UiWorld::MakeRect("outer", canvas, {0, 0}, {1, 1}, {-20, -40});
    // Half of the outer width of 940 is 470 units, or 940 pixels, so the right edge lands at 20 +
    // 940 = 960.
    auto inner = UiWorld::MakeRect("inner", outer, {0, 0}, {0.5f, 1}, {0, 0});
    EXPECT_EQ(inner->GetRect(), (Rect {-235, -250, 470, 500}));
    auto corners = inner->GetWorldCorners();
    ExpectNear(corners[0], {20, 40});
    ExpectNear(corners[2], {960, 1040});
}

TEST_F(RectTransformTest, OffsetsAreTheCornersRelativeToTheAnchors)
{
    // The off-centre pivot shows that the offsets measure the edges from the anchors and do not
    // depend on where the pivot sits.
    auto rect = UiWorld::MakeRect("r", canvas, {0, 0}, {1, 1}, {0, 0}, {0.25f, 0.75f});
    rect->SetOffsetMin({10, 20});
    rect->SetOffsetMax({-30, -40});
    ExpectNear(rect->OffsetMin(), {10, 20});
    ExpectNear(rect->OffsetMax(), {-30, -40});
    // The insets come off the stretched size: 960 - 10 - 30 = 920 and 540 - 20 - 40 = 480.
    EXPECT_EQ(rect->GetRect().width, 920);
    EXPECT_EQ(rect->GetRect().height, 480);
    auto corners = rect->GetWorldCorners();
    ExpectNear(corners[0], {20, 40});
    ExpectNear(corners[2], {1860, 1000});
}

TEST_F(RectTransformTest, ChildrenFollowTheirParentAndKeepTheirAnchoredPositions)
{
    auto panel = UiWorld::MakeRect("panel", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200});
    auto fill = UiWorld::MakeRect("fill", panel, {0, 0}, {1, 1}, {0, 0});
    auto corner = UiWorld::MakeRect("corner", panel, {1, 1}, {1, 1}, {20, 20}, {1, 1});
    corner->SetAnchoredPosition({-5, -5});

    panel->SetSizeDelta({600, 300});
    EXPECT_EQ(fill->GetRect().width, 600);
    ExpectNear(corner->AnchoredPosition(), {-5, -5});
    // The local position is measured from the panel's centred pivot: the top-right corner is now
    // at (300, 150), less 5 on both axes.
    ExpectNear(corner->GetTransform().LocalPosition(), Vector2 {295, 145});

    // The screen changes: the canvas and everything stretched in it follow at the next update.
    screen::Screen::Configure(screen::DisplayModel::Parse("960x540"));
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(canvas->ScaleFactor(), 1, kTol);
    auto corners = fill->GetWorldCorners();
    // At scale 1 the 600 x 300 panel is centred at (480, 270), so its left edge is 480 - 300 = 180
    // and its bottom edge 270 - 150 = 120.
    ExpectNear(corners[0], {180, 120});
    ExpectNear(corners[2], {780, 420});
}

TEST_F(RectTransformTest, MovingTheTransformMovesTheAnchoredPosition)
{
    auto rect = UiWorld::MakeRect("toast", canvas, {0.5f, 0}, {0.5f, 0}, {100, 40});
    rect->SetAnchoredPosition({0, 100});
    Vector3 start = rect->GetTransform().LocalPosition();
    // Writes the transform directly, going round the rectangle's own setters; the anchored
    // position has to absorb the move, 100 - 150 = -50.
    rect->GetTransform().SetLocalPosition(start + Vector3 {0, -150, 0});
    ExpectNear(rect->AnchoredPosition(), {0, -50});
    // A later layout change must start from the moved position and not bring back the 100 set
    // earlier.
    rect->SetSizeDelta({120, 40});
    ExpectNear(rect->AnchoredPosition(), {0, -50});

    // Re-parenting keeps the world place.
    auto other = UiWorld::MakeRect("other", canvas, {0, 0}, {0, 0}, {200, 200}, {0, 0});
    // Taken before the parent changes, because the new parent has another size and pivot and the
    // anchored position may differ afterwards.
    Vector3 world0 = rect->GetWorldCorners()[0];
    rect->GetTransform().SetParent(&other->GetTransform());
    ExpectNear(rect->GetWorldCorners()[0], {world0.x, world0.y});
}

TEST_F(RectTransformTest, RectanglesFromDocumentsAndCopiesArePlacedOnce)
{
    nlohmann::ordered_json doc = {{"name", "Badge"},
        {"components",
            {{{"type", "engine.ui.RectTransform"},
                {"fields",
                    {{"anchorMin", {1, 0}}, {"anchorMax", {1, 0}}, {"anchoredPosition", {-60, 40}},
                        {"sizeDelta", {80, 40}}, {"pivot", {0.5, 0.5}}}}}}}};
    auto badge = ObjectDocument::Instantiate(doc, &canvas->GetTransform());
    auto rect = badge->GetComponent<RectTransform>();
    ExpectNear(rect->AnchoredPosition(), {-60, 40});
    // The pivot is 60 units left of the right edge, 120 pixels, and half the width is 40 units, 80
    // pixels, which gives 1720.
    ExpectNear(rect->GetWorldCorners()[0], {1920 - 120 - 80, 80 - 40});

    // The source is already placed, so the copy must not add the anchored position again; a second
    // -60 units would put its left edge at 1600.
    auto copy = Instantiate(*badge, &canvas->GetTransform());
    auto copyRect = copy->GetComponent<RectTransform>();
    ExpectNear(copyRect->AnchoredPosition(), {-60, 40});
    ExpectNear(copyRect->GetWorldCorners()[0], {1720, 40});
}

} // namespace
} // namespace engine::ui
