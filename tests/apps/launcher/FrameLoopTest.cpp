#include "apps/launcher/FrameLoop.h"

#include <chrono>
#include <vector>

#include <gtest/gtest.h>

namespace {

using launcher::FrameLoop;
using namespace std::chrono_literals;

// A clock that moves only when the loop sleeps or a frame says it worked for a while.
struct FakeTime {
    FrameLoop::Clock::time_point now {};
    std::vector<FrameLoop::Clock::duration> sleeps;

    FrameLoop::Hooks Hooks()
    {
        return {[this] { return now; },
            [this](FrameLoop::Clock::time_point until) {
                sleeps.push_back(until - now);
                now = until;
            }};
    }
};

TEST(FrameLoopTest, FramesFollowTheRateWithoutBurstsAfterALateOne)
{
    FakeTime time;
    FrameLoop loop(50, time.Hooks()); // 20 ms a frame
    // How long each frame works; frame 3 overruns by far, frame 4 a little.
    const std::vector<FrameLoop::Clock::duration> work {5ms, 0ms, 70ms, 25ms, 0ms, 0ms};
    std::vector<float> deltas;
    std::size_t frame = 0;
    loop.Run(
        [&](float dt) {
            deltas.push_back(dt);
            time.now += work[frame++];
        },
        [&] { return frame < work.size(); });

    ASSERT_EQ(deltas.size(), work.size());
    const std::vector<float> expectedDeltas {0.0f, 0.020f, 0.020f, 0.070f, 0.025f, 0.020f};
    for (std::size_t i = 0; i < deltas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(deltas[i], expectedDeltas[i], 1e-4);
    }
    // Sleeps fill each frame's slot; after the late frames the next starts at once and the
    // schedule restarts from its end.
    const std::vector<FrameLoop::Clock::duration> expectedSleeps {15ms, 20ms, 20ms, 20ms};
    EXPECT_EQ(time.sleeps, expectedSleeps);
}

TEST(FrameLoopTest, StopIsAskedBeforeEveryFrameAndDeltasAreCapped)
{
    FakeTime time;
    FrameLoop loop(10, time.Hooks());
    std::vector<float> deltas;
    int asked = 0;
    loop.Run(
        [&](float dt) {
            deltas.push_back(dt);
            time.now += 5s; // a machine suspended mid-frame
        },
        [&] { return ++asked <= 2; });
    EXPECT_EQ(asked, 3);
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_FLOAT_EQ(deltas[1], FrameLoop::kMaxDeltaTime);
    EXPECT_TRUE(time.sleeps.empty());

    int frames = 0;
    loop.Run([&](float) { ++frames; }, [] { return false; });
    EXPECT_EQ(frames, 0);
}

TEST(FrameLoopTest, FrameRateIsClampedToItsRange)
{
    FrameLoop loop(0, FakeTime().Hooks());
    EXPECT_EQ(loop.FramePeriod(), std::chrono::duration_cast<FrameLoop::Clock::duration>(1s));
    loop.SetFrameRate(100000);
    EXPECT_EQ(loop.FramePeriod(), std::chrono::duration_cast<FrameLoop::Clock::duration>(1ms));
}

} // namespace
