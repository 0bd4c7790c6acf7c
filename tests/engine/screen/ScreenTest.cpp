/*
 * Drives the static Screen interface through a display model and engine ticks, then reads back
 * size, mode, safe area and frame rate. Configure installs a model, SetResolution files a request,
 * and Engine::Tick moves that request towards taking effect. The fixture needs its Engine built
 * before Configure is called; the last test runs with no Engine of its own.
 */
#include "engine/screen/Screen.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace engine::screen {
namespace {

class ScreenTest : public ::testing::Test {
protected:
    void Use(const char* model)
    {
        // make_unique builds the new Engine before the assignment destroys the old one. A test
        // that calls Use a second time therefore resets engine_ first, so that two engines are not
        // alive together.
        engine_ = std::make_unique<Engine>(gctest::TestEngineOptions(dir_.Path()));
        Screen::Configure(DisplayModel::Parse(model));
    }
    void Tick(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            engine_->Tick(1.0f / 60);
    }

    gctest::TempDir dir_;
    // Declared after dir_, so the engine is destroyed before the folder it was given.
    std::unique_ptr<Engine> engine_;
};

TEST_F(ScreenTest, AModelStartsInItsWindowOrFullScreenAtItsNativeSize)
{
    Use("desktop");
    EXPECT_EQ(Screen::Width(), 1280);
    EXPECT_EQ(Screen::Height(), 720);
    EXPECT_FALSE(Screen::FullScreen());
    // CurrentResolution describes the display, 1920 wide, while Width describes the 1280 wide
    // window.
    EXPECT_EQ(Screen::CurrentResolution().width, 1920);
    EXPECT_EQ(Screen::Resolutions().size(), 3u);

    Screen::Configure(DisplayModel::Parse("phone"));
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 2400);
    EXPECT_TRUE(Screen::FullScreen());
}

TEST_F(ScreenTest, ARequestTakesEffectAfterItsSettleFrames)
{
    const struct {
        const char* model;
        int framesUntilApplied; // -1: never
    } cases[]
        = {{"desktop,settle=0", 0}, {"desktop,settle=1", 1}, {"desktop,settle=3", 3}, {"desktop,settle=never", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        engine_.reset();
        Use(c.model);
        Screen::SetResolution(608, 1080, true);
        // The checks come before the Tick, so frame 0 shows the state straight after
        // SetResolution. With settle=0 the change is already visible there; with settle=3, frames
        // 0 to 2 still read 1280 and frame 3 reads 608.
        for (int frame = 0; frame <= 5; ++frame) {
            bool applied = c.framesUntilApplied >= 0 && frame >= c.framesUntilApplied;
            EXPECT_EQ(Screen::Width(), applied ? 608 : 1280) << "frame " << frame;
            EXPECT_EQ(Screen::FullScreen(), applied) << "frame " << frame;
            EXPECT_EQ(Screen::PendingRequest().has_value(), !applied) << "frame " << frame;
            Tick();
        }
    }
}

TEST_F(ScreenTest, ALaterRequestReplacesAPendingOne)
{
    Use("desktop,settle=2");
    Screen::SetResolution(608, 1080, false);
    Tick();
    Screen::SetResolution(405, 720, false);
    Tick();
    // The second request starts the count again. Two ticks have passed since the first request but
    // one since the second, so nothing has changed yet; the third tick applies 405.
    EXPECT_EQ(Screen::Width(), 1280);
    Tick();
    EXPECT_EQ(Screen::Width(), 405);
}

TEST_F(ScreenTest, ASizeWithoutAreaIsNoRequest)
{
    Use("desktop,settle=0");
    gctest::LogRecorder log;
    Screen::SetResolution(0, 720, false);
    Screen::SetResolution(800, -1, false);
    // With settle=0 an accepted request would show at once, so an unchanged width proves both were
    // refused.
    EXPECT_EQ(Screen::Width(), 1280);
    EXPECT_EQ(log.Count(LogType::Warning), 2);
}

TEST_F(ScreenTest, TheSafeAreaLosesItsInsetsOnlyAtTheNativeSize)
{
    Use("phone");
    Rect safe = Screen::SafeArea();
    // The 100 pixel top inset shortens the height to 2300 and leaves y at 0, because y is measured
    // from the bottom edge.
    EXPECT_EQ(safe, (Rect {0, 0, 1080, 2300}));
    Screen::Configure(DisplayModel::Parse("1920x1080,insets=10:20:30:40"));
    // x is the left inset 10 and y the bottom inset 40. The width is 1920 - 10 - 30 = 1880 and the
    // height 1080 - 20 - 40 = 1020.
    EXPECT_EQ(Screen::SafeArea(), (Rect {10, 40, 1880, 1020}));
    // A window has the whole of itself.
    Screen::ResizeWindow(800, 600);
    EXPECT_EQ(Screen::SafeArea(), (Rect {0, 0, 800, 600}));
    // Unlike SetResolution, ResizeWindow accepts a size of zero.
    Screen::ResizeWindow(0, 0);
    EXPECT_EQ(Screen::Width(), 0);
    EXPECT_EQ(Screen::SafeArea(), (Rect {0, 0, 0, 0}));
}

TEST_F(ScreenTest, TargetFrameRateDefaultsToThePlatformsChoice)
{
    Use("desktop");
    EXPECT_EQ(Screen::TargetFrameRate(), -1);
    Screen::SetTargetFrameRate(59);
    EXPECT_EQ(Screen::TargetFrameRate(), 59);
    // Zero is not stored as a rate; it puts back the default, -1.
    Screen::SetTargetFrameRate(0);
    EXPECT_EQ(Screen::TargetFrameRate(), -1);
}

TEST(ScreenWithoutEngineTest, ReadsTheDesktopModelAndIgnoresRequests)
{
    EXPECT_EQ(Screen::Width(), 1280);
    Screen::SetResolution(10, 10, true);
    EXPECT_EQ(Screen::Width(), 1280);
    // The request is discarded, not kept waiting for an engine to appear.
    EXPECT_FALSE(Screen::PendingRequest().has_value());
}

} // namespace
} // namespace engine::screen
