/*
 * Parses short display descriptions and checks the DisplayModel that comes out. A description
 * opens with a preset name or a WIDTHxHEIGHT size, followed by comma-separated KEY=VALUE
 * overrides. Text that cannot be read must raise DisplayModelError with a message that points at
 * the bad part. The last test takes the text from the GC_DISPLAY_MODEL environment variable, where
 * a bad value is logged and replaced instead of thrown.
 */
#include "engine/screen/DisplayModel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/DeploymentSettings.h"
#include "tests/support/LogRecorder.h"

namespace engine::screen {
namespace {

TEST(DisplayModelTest, PresetsAreAPhoneATabletAndAMonitor)
{
    DisplayModel phone = DisplayModel::Parse("phone");
    EXPECT_EQ(phone.native, (Resolution {1080, 2400, {60, 1}}));
    EXPECT_TRUE(phone.fullScreen);
    // Insets run left, top, right, bottom, so the phone loses 100 pixels at its top edge.
    EXPECT_EQ(phone.insets, (SafeAreaInsets {0, 100, 0, 0}));

    DisplayModel tablet = DisplayModel::Parse("tablet");
    EXPECT_EQ(tablet.native.width, 1536);
    EXPECT_EQ(tablet.native.height, 2048);

    DisplayModel desktop = DisplayModel::Parse("desktop");
    EXPECT_FALSE(desktop.fullScreen);
    EXPECT_EQ(desktop.modes.size(), 3u);
    EXPECT_EQ(desktop.windowWidth, 1280);
}

TEST(DisplayModelTest, OverridesChangeOnePartEach)
{
    DisplayModel m = DisplayModel::Parse("2560x1440, hz=60000/1001, modes=1280x720;2560x1440, window=800x600, "
                                         "fullscreen=true, insets=1:2:3:4, settle=never");
    EXPECT_EQ(m.native.width, 2560);
    EXPECT_EQ(m.native.refreshRateRatio, (RefreshRate {60000, 1001}));
    ASSERT_EQ(m.modes.size(), 2u);
    // A mode is written as a bare size and takes its refresh rate from the display, here
    // 60000/1001.
    EXPECT_EQ(m.modes[0], (Resolution {1280, 720, {60000, 1001}}));
    EXPECT_EQ(m.windowWidth, 800);
    EXPECT_EQ(m.windowHeight, 600);
    EXPECT_TRUE(m.fullScreen);
    EXPECT_EQ(m.insets, (SafeAreaInsets {1, 2, 3, 4}));
    EXPECT_EQ(m.settleFrames, DisplayModel::kNeverSettles);

    // A decimal rate is held as a fraction: 59.94 becomes 59940 over 1000.
    EXPECT_EQ(DisplayModel::Parse("phone,hz=59.94").native.refreshRateRatio, (RefreshRate {59940, 1000}));
    // A rate of 0/0 parses, and Value() must give 0.0 where a plain division would give NaN.
    EXPECT_EQ(DisplayModel::Parse("phone,hz=0/0").native.refreshRateRatio.Value(), 0.0);
    EXPECT_TRUE(DisplayModel::Parse("desktop,modes=none").modes.empty());
    EXPECT_EQ(DisplayModel::Parse("desktop,settle=0").settleFrames, 0);
}

TEST(DisplayModelTest, UnreadableTextIsRefusedWithItsPart)
{
    const struct {
        const char* text;
        const char* mentions;
    } cases[] = {
        {"", "empty"},
        {"watch", "unknown preset 'watch'"},
        {"0x0", "must be positive"},
        {"1080x", "not WIDTHxHEIGHT"},
        {"phone,window=-5x10", "must be positive"},
        {"phone,modes=100x0", "must be positive"},
        {"phone,hz=fast", "not a number of hertz"},
        {"phone,hz=60/x", "NUMERATOR/DENOMINATOR"},
        {"phone,settle=-2", "settle"},
        {"phone,insets=1:2:3", "LEFT:TOP:RIGHT:BOTTOM"},
        {"phone,fullscreen=maybe", "true or false"},
        {"phone,colour=blue", "unknown override 'colour'"},
        {"phone,notch", "KEY=VALUE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            DisplayModel::Parse(c.text);
            // ADD_FAILURE records the failure without leaving the test, so the remaining cases
            // still run.
            ADD_FAILURE() << "accepted";
        } catch (const DisplayModelError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

TEST(DisplayModelTest, TheDeploymentSettingChoosesTheModelAndABadOneFallsBack)
{
    ::setenv("GC_DISPLAY_MODEL", "tablet,settle=3", 1);
    // The variable is read at the time of the call, which is why changing it below affects the
    // second call.
    DisplayModel chosen = DisplayModel::FromDeploymentSettings();
    EXPECT_EQ(chosen.native.width, 1536);
    EXPECT_EQ(chosen.settleFrames, 3);

    ::setenv("GC_DISPLAY_MODEL", "hologram", 1);
    // Created just before the second call, so the count below covers the error from "hologram"
    // alone.
    gctest::LogRecorder log;
    DisplayModel fallback = DisplayModel::FromDeploymentSettings();
    EXPECT_EQ(fallback.name, "desktop");
    EXPECT_EQ(log.Count(LogType::Error), 1);
    ::unsetenv("GC_DISPLAY_MODEL");
}

} // namespace
} // namespace engine::screen
