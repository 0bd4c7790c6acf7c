/*
 * Checks how a rectangle is fitted to the part of the screen that is both inside the safe area and
 * inside a centred column of the design's aspect. The arithmetic is tested alone on a table of
 * screens; the component is then tested on a simulated display, where it applies the anchors once
 * when its object becomes active, or leaves the rectangle alone when it cannot.
 */
#include "ScriptsGameCore/Widgets/SafeAreaCore.h"

#include <gtest/gtest.h>

#include "WidgetsTestWorld.h"
#include "engine/core/GameObject.h"
#include "engine/screen/DisplayModel.h"
#include "engine/screen/Screen.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/LogRecorder.h"

namespace GameCore::testing {
namespace {

using engine::Rect;
using engine::screen::DisplayModel;
using engine::screen::Screen;

TEST(SafeAreaCoreAnchorsTest, AnchorsFollowTheSafeAreaInsideTheDesignColumn)
{
    struct Case {
        const char* name;
        float width, height;
        Rect safe;
        // Expected anchors, as fractions of the screen's width and height.
        float minX, minY, maxX, maxY;
    };
    // Landscape: 896.25 / 2400 = 0.37344, and the notch at x < 100 lies outside the column, so it
    // changes nothing. Portrait: the safe area runs from 60 to 60 + 2240 = 2300 of 2400 pixels,
    // giving 0.025 and 0.9583.
    const Case cases[] = {
        // r = 0.5625 / 2.2222 = 0.2531: a margin of 896.25 pixels on each side.
        {"landscape wider than the design", 2400, 1080, {0, 0, 2400, 1080}, 0.37344f, 0, 0.62656f, 1},
        {"landscape, notch inside the margin", 2400, 1080, {100, 0, 2200, 1080}, 0.37344f, 0, 0.62656f, 1},
        {"portrait narrower than the design: the safe area itself", 1080, 2400, {0, 60, 1080, 2240}, 0,
            0.025f, 1, 2300.0f / 2400},
        {"exactly the design aspect", 1080, 1920, {10, 0, 1060, 1920}, 10.0f / 1080, 0, 1070.0f / 1080, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto anchors = SafeAreaCore::ComputeAnchors(c.width, c.height, c.safe, 1080, 1920);
        EXPECT_NEAR(anchors.min.x, c.minX, 1e-4);
        EXPECT_NEAR(anchors.min.y, c.minY, 1e-4);
        EXPECT_NEAR(anchors.max.x, c.maxX, 1e-4);
        EXPECT_NEAR(anchors.max.y, c.maxY, 1e-4);
    }
}

TEST(SafeAreaCoreTest, FitsItsRectangleOnceAtCreation)
{
    WidgetsTestWorld world;
    Screen::Configure(DisplayModel::Parse("1080x2400,notch=120"));
    auto object = engine::GameObject::Create("panel");
    // Activation comes last, so the component meets the offsets set below.
    object->SetActive(false);
    auto rect = object->AddComponent<engine::ui::RectTransform>();
    // Non-zero offsets, to show that fitting resets them and the anchors alone decide the size.
    rect->SetOffsetMin({5, 5});
    rect->SetOffsetMax({-5, -5});
    object->AddComponent<SafeAreaCore>();
    object->SetActive(true);

    EXPECT_EQ(rect->AnchorMin(), (engine::Vector2 {0, 0}));
    EXPECT_NEAR(rect->AnchorMax().x, 1.0f, 1e-6);
    // The notch takes 120 of 2400 pixels at the top, where y is largest; the lower anchor stays 0.
    EXPECT_NEAR(rect->AnchorMax().y, 2280.0f / 2400, 1e-6);
    EXPECT_EQ(rect->OffsetMin(), (engine::Vector2 {0, 0}));
    EXPECT_EQ(rect->OffsetMax(), (engine::Vector2 {0, 0}));

    Screen::ResizeWindow(2400, 1080);
    world.Tick();
    EXPECT_NEAR(rect->AnchorMax().y, 2280.0f / 2400, 1e-6) << "later changes are not followed";
}

TEST(SafeAreaCoreTest, MinimisedScreenOrNoRectangleLeavesTheObjectAsAuthored)
{
    WidgetsTestWorld world;
    gctest::LogRecorder log;
    // A screen without size gives no fractions to compute anchors from.
    Screen::ResizeWindow(0, 0);
    auto object = engine::GameObject::Create("panel");
    object->SetActive(false);
    auto rect = object->AddComponent<engine::ui::RectTransform>();
    // Not a value that fitting would produce, so a write would show.
    rect->SetAnchorMin({0.25f, 0.25f});
    object->AddComponent<SafeAreaCore>();
    object->SetActive(true);
    EXPECT_EQ(rect->AnchorMin(), (engine::Vector2 {0.25f, 0.25f}));

    auto bare = engine::GameObject::Create("bare");
    bare->AddComponent<SafeAreaCore>();
    // One warning from each of the two objects.
    EXPECT_EQ(log.Count(engine::LogType::Warning), 2);
}

} // namespace
} // namespace GameCore::testing
