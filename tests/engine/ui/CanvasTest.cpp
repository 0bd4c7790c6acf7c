/*
 * Checks how a canvas gets its scale, size, place and sorting order. The scaler is first asked
 * directly for factors over a table of screens. The other tests build a UiWorld and a canvas,
 * change the screen, the sorting or the camera, and read the resulting rectangle and world
 * corners. An update comes either from a frame of the world or from ForceUpdateCanvases, and the
 * tests use both.
 */
#include "engine/ui/Canvas.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/camera/Camera.h"
#include "engine/ui/CanvasScaler.h"

namespace engine::ui {
namespace {

using gctest::UiWorld;

// The reference is 1080 x 1920, so a 1080 x 2400 screen has ratios 1 (width) and 1.25 (height),
// and 1920 x 1080 has 1.7778 and 0.5625. Expand takes the smaller ratio and shrink the larger.
// Half-way expects 1, the geometric mean (1.7778 x 0.5625 = 1); a plain average would give 1.17. A
// screen of no size must give 1, not 0.
TEST(CanvasScalerTest, ScaleFactorsForTheScreenShapes)
{
    const struct {
        const char* name;
        ScaleMode mode;
        ScreenMatchMode match;
        float weight;
        Vector2 screen;
        float expected;
    } cases[] = {
        {"match width on a tall phone", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0,
            {1080, 2400}, 1},
        {"match height on a tall phone", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 1,
            {1080, 2400}, 1.25f},
        {"half-way on a landscape window", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f,
            {1920, 1080}, 1},
        {"expand", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, {1920, 1080}, 0.5625f},
        {"shrink", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Shrink, 0, {1920, 1080}, 1920.0f / 1080},
        {"no screen", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f, {0, 0}, 1},
        {"constant", ScaleMode::ConstantPixelSize, ScreenMatchMode::MatchWidthOrHeight, 0, {1920, 1080}, 2},
    };
    UiWorld world;
    auto scaler = GameObject::Create("scaler")->AddComponent<CanvasScaler>();
    scaler->SetReferenceResolution({1080, 1920});
    // Only the constant row expects this 2; the rows that scale with the screen must not be
    // affected by it.
    scaler->SetScaleFactor(2);
    // One scaler serves all rows, so each row sets mode, match and weight again and takes nothing
    // over from the row before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scaler->SetUiScaleMode(c.mode);
        scaler->SetScreenMatchMode(c.match);
        scaler->SetMatchWidthOrHeight(c.weight);
        EXPECT_NEAR(scaler->ComputeScaleFactor(c.screen), c.expected, 1e-4);
    }
}

TEST(CanvasTest, ARootCanvasCoversTheScreenEveryFrame)
{
    UiWorld world("1080x2400");
    auto canvas = UiWorld::MakeCanvas("canvas", {1080, 1920}, 1);
    auto rect = canvas->GetComponent<RectTransform>();
    // With weight 1 the height decides: 2400 / 1920 = 1.25. The rectangle is the screen divided by
    // that: 1080 / 1.25 = 864 wide and 2400 / 1.25 = 1920 tall. The world corners are back in
    // screen pixels.
    EXPECT_NEAR(canvas->ScaleFactor(), 1.25f, 1e-4);
    EXPECT_NEAR(rect->GetRect().width, 864, 1e-3);
    EXPECT_NEAR(rect->GetRect().height, 1920, 1e-3);
    auto corners = rect->GetWorldCorners();
    EXPECT_NEAR(corners[2].x, 1080, 1e-3);
    EXPECT_NEAR(corners[2].y, 2400, 1e-3);

    // The frame brings it up to date without anyone asking.
    screen::Screen::Configure(screen::DisplayModel::Parse("1080x1920"));
    world.Tick();
    EXPECT_NEAR(canvas->ScaleFactor(), 1, 1e-4);
    EXPECT_NEAR(rect->GetRect().width, 1080, 1e-3);
}

TEST(CanvasTest, AnUnchangedLayoutLeavesTransformsUnmarked)
{
    UiWorld world("1920x1080");
    auto canvas = UiWorld::MakeCanvas("canvas", {1080, 1920}, 1);
    auto panel = UiWorld::MakeRect("panel", canvas, {0, 0}, {1, 1}, {-20, -20});
    world.Tick();
    // The flags are cleared only after a first frame has settled the layout; the three frames that
    // follow must not set them again.
    panel->GetTransform().SetHasChanged(false);
    canvas->GetTransform().SetHasChanged(false);
    world.Tick(3);
    EXPECT_FALSE(panel->GetTransform().HasChanged());
    EXPECT_FALSE(canvas->GetTransform().HasChanged());
}

TEST(CanvasTest, AMinimisedWindowKeepsTheLastLayout)
{
    UiWorld world("1920x1080");
    auto canvas = UiWorld::MakeCanvas("canvas", {1080, 1920}, 1);
    auto rect = canvas->GetComponent<RectTransform>();
    // A copy taken before the window shrinks, to compare with afterwards.
    Rect before = rect->GetRect();
    screen::Screen::ResizeWindow(0, 0);
    world.Tick();
    // The frame and the forced update are separate ways into the layout, and neither may work with
    // the 0 x 0 size, which could put a zero scale or NaN into the transforms.
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(rect->GetRect(), before);
    EXPECT_FALSE(std::isnan(canvas->ScaleFactor()));
    EXPECT_FALSE(std::isnan(rect->GetWorldCorners()[0].x));
}

TEST(CanvasTest, SortingOrderComesFromTheCanvasThatOverrides)
{
    UiWorld world;
    auto root = UiWorld::MakeCanvas("root");
    root->SetSortingOrder(10);
    auto nestedRect = UiWorld::MakeRect("nested", root);
    auto nested = nestedRect->GetGameObject()->AddComponent<Canvas>();
    EXPECT_FALSE(nested->IsRootCanvas());
    // Without the override, a nested canvas answers with the order of the root above it.
    EXPECT_EQ(nested->EffectiveSortingOrder(), 10);
    nested->SetSortingOrder(55);
    nested->SetOverrideSorting(true);
    EXPECT_EQ(nested->EffectiveSortingOrder(), 55);
}

// An orthographic size of 5 is half the height of the view, so it reaches from -5 to 5, and half
// the width is 5 x 1080 / 1920 = 2.8125. The camera stands at z = -10 and the plane lies 10 in
// front of it, which puts the canvas at z = 0.
TEST(CanvasTest, ACameraCanvasFillsTheCamerasView)
{
    UiWorld world("1080x1920");
    auto cameraObject = GameObject::Create("ui camera");
    cameraObject->GetTransform().SetPosition({0, 0, -10});
    auto camera = cameraObject->AddComponent<camera::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(5);
    auto canvas = UiWorld::MakeCanvas("canvas", {1080, 1920}, 1);
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    canvas->SetPlaneDistance(10);
    Canvas::ForceUpdateCanvases();
    auto corners = canvas->GetComponent<RectTransform>()->GetWorldCorners();
    EXPECT_NEAR(corners[0].y, -5, 1e-4);
    EXPECT_NEAR(corners[2].y, 5, 1e-4);
    EXPECT_NEAR(corners[2].x, 5 * 0.5625f, 1e-4);
    EXPECT_NEAR(corners[0].z, 0, 1e-4);
}

} // namespace
} // namespace engine::ui
