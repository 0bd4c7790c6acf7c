/*
 * Runs a frame-rate counter inside a ticking engine and reads back the last label the
 * immediate-mode GUI drew. The rate shown must be frames per real second, while the interval
 * between updates is measured in game time, so the tests vary the frame length and the time scale
 * separately. The text format is also checked directly through the static formatter.
 */
#include "ScriptsGameCore/Widgets/FPSCounter.h"

#include <gtest/gtest.h>

#include <unicode/errorcode.h>
#include <unicode/locid.h>

#include "WidgetsTestWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/gui/Gui.h"

namespace GameCore::testing {
namespace {

class FPSCounterTest : public ::testing::Test {
protected:
    // The engine in `world_` is declared before `counter_`, so it already runs when this body
    // creates the object.
    FPSCounterTest() { counter_ = engine::GameObject::Create("fps")->AddComponent<FPSCounter>(); }

    std::string Drawn() const
    {
        const auto& labels = engine::gui::Gui::DrawnLabels();
        return labels.empty() ? "<none>" : labels.back().text;
    }

    WidgetsTestWorld world_;
    engine::Ref<FPSCounter> counter_;
};

TEST_F(FPSCounterTest, ShowsTheRealFrameRateAtAnyTimeScale)
{
    world_.Tick(1);
    EXPECT_EQ(Drawn(), "0.0FPS") << "nothing until the first interval ends";
    const auto& label = engine::gui::Gui::DrawnLabels().back();
    EXPECT_EQ(label.rect.x, 50);
    EXPECT_EQ(label.rect.y, 50);
    EXPECT_EQ(label.rect.width, 100);
    EXPECT_EQ(label.rect.height, 25);
    EXPECT_EQ(label.style.fontSize, 42);
    EXPECT_EQ(label.style.fontStyle, engine::gui::FontStyle::Bold);
    EXPECT_EQ(label.style.normal.textColor, (engine::Color {1, 0, 0, 1}));

    // 32 frames in all, about 0.53 s, which just passes the first 0.5 s interval.
    world_.Tick(31);
    EXPECT_EQ(Drawn(), "60.0FPS");

    engine::Time::SetTimeScale(0.5f);
    // 30 real frames a second: an interval of 0.5 s of game time lasts a second of real time. The
    // interval running at the change is mixed; the next is not.
    world_.Tick(62, 1.0f / 30);
    // 62 frames of 1/30 s at half speed are 1.03 s of game time: the mixed interval and a whole
    // one after it.
    EXPECT_EQ(Drawn(), "30.0FPS");
}

TEST_F(FPSCounterTest, FramesWithoutGameTimeDoNotCount)
{
    world_.Tick(32);
    // At scale 0 game time stands still, so no interval can end in the 100 frames.
    engine::Time::SetTimeScale(0);
    world_.Tick(100);
    EXPECT_EQ(Drawn(), "60.0FPS") << "the last value stays";
    EXPECT_EQ(FPSCounter::FormatFps(59.84f), "59.8FPS");
}

TEST(FPSCounterFormatTest, TheCurrentCultureWritesTheNumber)
{
    icu::ErrorCode status;
    icu::Locale::setDefault(icu::Locale("fr_FR"), status);
    ASSERT_TRUE(status.isSuccess());
    EXPECT_EQ(FPSCounter::FormatFps(59.84f), "59,8FPS");
}

} // namespace
} // namespace GameCore::testing
