/*
 * Pins down when each awaiter resumes a suspended coroutine. The tests start small coroutines,
 * which run up to their first real suspension within the starting call; later progress comes from
 * the scheduler's pass in each engine tick. The coroutines report through pointers into the test,
 * such as the shared trace or a frame number, so those variables must outlive them. A frame lasts
 * kDt, so expected frame numbers come from dividing seconds of scaled or real time by 0.25.
 */
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "AsyncTestSupport.h"
#include "engine/async/Awaiters.h"
#include "engine/async/FireAndForget.h"
#include "engine/async/Routine.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/core/Time.h"

namespace engine::testing {
namespace {

class AwaitersTest : public AsyncTest { };

// The name is taken by value, because a reference could dangle once the coroutine suspends. Each
// step waits one frame and then records itself, so step 2 of a in frame 2 gives a2@2.
Task<void> StepFrames(std::string name, int steps, std::vector<std::string>* trace)
{
    for (int step = 1; step <= steps; ++step) {
        co_await NextFrame();
        trace->push_back(name + std::to_string(step) + "@" + std::to_string(Time::FrameCount()));
    }
}

TEST_F(AwaitersTest, NextFrameResumesInTheNextFrameInRegistrationOrder)
{
    FireAndForget(StepFrames("a", 2, &trace));
    FireAndForget(StepFrames("b", 1, &trace));
    FireAndForget(StepFrames("c", 2, &trace));
    EXPECT_TRUE(trace.empty());
    Tick();
    EXPECT_EQ(trace, (std::vector<std::string> {"a1@1", "b1@1", "c1@1"}));
    // b had one step, so only a and c are left, still in the order they first registered.
    Tick();
    EXPECT_EQ(trace, (std::vector<std::string> {"a1@1", "b1@1", "c1@1", "a2@2", "c2@2"}));
    EXPECT_EQ(Tasks().WaitingCount(), 0u);
}

// A behaviour that starts a task from its Update, i.e. in the frame, before the scheduler's pass.
class StartsInUpdate : public Behaviour {
public:
    std::vector<std::string>* trace = nullptr;
    int startedIn = 0;

protected:
    void Update() override
    {
        // Zero stands for not started yet, which works because the first tick is already frame 1.
        // Later updates must not start another task.
        if (startedIn != 0)
            return;
        startedIn = Time::FrameCount();
        FireAndForget(StepFrames("u", 1, trace));
    }
};

TEST_F(AwaitersTest, NextFrameAwaitedEarlierInAFrameStillWaitsForTheNextFrame)
{
    Ref<StartsInUpdate> starter = GameObject::Create("Starter")->AddComponent<StartsInUpdate>();
    starter->trace = &trace;
    // Ticks until Update has run, without assuming which frame that is. The bound of 5 ends the
    // loop if it never runs.
    while (starter->startedIn == 0 && Time::FrameCount() < 5)
        Tick();
    ASSERT_NE(starter->startedIn, 0);
    EXPECT_TRUE(trace.empty()) << "resumed in the frame it was started in";
    Tick();
    EXPECT_EQ(trace, (std::vector<std::string> {"u1@" + std::to_string(starter->startedIn + 1)}));
}

Task<void> WaitThenRecord(float seconds, bool realtime, std::optional<int>* resumedAt)
{
    if (realtime)
        co_await WaitForSecondsRealtime(seconds);
    else
        co_await WaitForSeconds(seconds);
    *resumedAt = Time::FrameCount();
}

TEST_F(AwaitersTest, SecondsOfGameTimeFollowTheTimeScaleAndRealtimeDoesNot)
{
    struct Row {
        const char* name;
        float timeScale;
        bool realtime;
        float seconds;
        std::optional<int> resumedAt; // frame number with dt 0.25; none = still waiting after 40 frames
    };
    // At scale 0.5 a frame adds 0.125 s, so 1 s takes 8 frames. A wait of 0.6 s ends in frame 3,
    // at 0.75 s, because two frames give only 0.5 s.
    const Row rows[] = {
        {"game time, scale 1", 1.0f, false, 1.0f, 4},
        {"game time, scale 0.5", 0.5f, false, 1.0f, 8},
        {"game time, scale 0", 0.0f, false, 1.0f, std::nullopt},
        {"realtime, scale 0.5", 0.5f, true, 1.0f, 4},
        {"realtime, scale 0", 0.0f, true, 1.0f, 4},
        {"game time, not a whole number of frames", 1.0f, false, 0.6f, 3},
        {"zero seconds does not suspend", 1.0f, false, 0.0f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Time::SetTimeScale(row.timeScale);
        // The rows run in one engine whose frame count keeps rising, so frames are compared
        // relative to this start.
        int base = Time::FrameCount();
        std::optional<int> resumedAt;
        FireAndForget(WaitThenRecord(row.seconds, row.realtime, &resumedAt));
        for (int i = 0; i < 40 && !resumedAt; ++i)
            Tick();
        if (!row.resumedAt) {
            EXPECT_FALSE(resumedAt.has_value());
            // Waiting on: a later scale change lets it finish.
            Time::SetTimeScale(1.0f);
            // One second at scale 1 takes four frames. The wait has to end here, because the
            // coroutine holds a pointer to this pass's resumedAt.
            Tick(4);
            EXPECT_TRUE(resumedAt.has_value());
            continue;
        }
        ASSERT_TRUE(resumedAt.has_value());
        EXPECT_EQ(*resumedAt - base, *row.resumedAt);
    }
    EXPECT_EQ(Tasks().WaitingCount(), 0u);
}

TEST_F(AwaitersTest, ANotANumberWaitIsRefused)
{
    // The call itself throws; no coroutine and no co_await are involved.
    EXPECT_THROW(WaitForSeconds(std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
    EXPECT_THROW(WaitUntil(nullptr), std::invalid_argument);
}

Task<void> WaitForCount(int* calls, int needed, std::optional<int>* resumedAt)
{
    // Counts before comparing, so with needed at 4 the fourth test is the first true one: one test
    // at the await and one in each of frames 1 to 3.
    auto reached = [calls, needed] { return ++*calls >= needed; };
    co_await WaitUntil(reached);
    *resumedAt = Time::FrameCount();
}

TEST_F(AwaitersTest, WaitUntilTestsOnceAtTheAwaitThenOncePerFrame)
{
    int calls = 0;
    std::optional<int> resumedAt;
    FireAndForget(WaitForCount(&calls, 4, &resumedAt));
    EXPECT_EQ(calls, 1);
    Tick();
    EXPECT_EQ(calls, 2);
    Tick();
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(resumedAt);
    Tick();
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(resumedAt, 3);
    Tick(3);
    EXPECT_EQ(calls, 4) << "no tests after the wait ended";

    int immediate = 0;
    std::optional<int> immediateAt;
    FireAndForget(WaitForCount(&immediate, 1, &immediateAt));
    EXPECT_EQ(immediate, 1);
    EXPECT_EQ(immediateAt, Time::FrameCount()) << "a predicate already true does not suspend";
}

Task<void> WaitForThrowingPredicate(int* calls, std::vector<std::string>* trace)
{
    try {
        // The first test happens at the await and returns false; the second comes in the
        // scheduler's pass. The exception has to travel from there into co_await for the handler
        // below to see it.
        auto breaksOnSecondTest = [calls] {
            if (++*calls == 2)
                throw std::runtime_error("predicate broke");
            return false;
        };
        co_await WaitUntil(breaksOnSecondTest);
    } catch (const std::runtime_error& error) {
        trace->push_back(error.what());
    }
}

TEST_F(AwaitersTest, AnExceptionFromAPredicateEndsTheWaitInsideTheCoroutine)
{
    int calls = 0;
    FireAndForget(WaitForThrowingPredicate(&calls, &trace));
    Tick();
    EXPECT_EQ(trace, (std::vector<std::string> {"predicate broke"}));
    Tick();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Tasks().WaitingCount(), 0u);
}

// Kinds of wait a frame can be destroyed in. Each row starts a routine that waits with a local alive,
// stops the routine (destroying the suspended frame), then makes the wait come true and ticks on.
struct WaitSetup {
    // Counts tests of the predicate, which tells whether a destroyed wait is still being polled.
    int predicateCalls = 0;
    bool predicateValue = false;
    CancellationTokenSource source;
    TaskCompletionSource<int> completion;
};

enum class WaitKind { NextFrame, Seconds, SecondsRealtime, Until, Completion, Canceled };

Task<void> WaitOfKind(WaitKind kind, WaitSetup* setup, int* destroyed, int* resumed)
{
    // Lives in the coroutine frame, so its destructor tells when the frame is destroyed, finished
    // or not.
    Probe local(destroyed);
    switch (kind) {
    case WaitKind::NextFrame:
        co_await NextFrame();
        break;
    case WaitKind::Seconds:
        co_await WaitForSeconds(1.0f);
        break;
    case WaitKind::SecondsRealtime:
        co_await WaitForSecondsRealtime(1.0f);
        break;
    case WaitKind::Until: {
        auto counted = [setup] {
            ++setup->predicateCalls;
            return setup->predicateValue;
        };
        co_await WaitUntil(counted);
    } break;
    case WaitKind::Completion:
        co_await setup->completion.Task();
        break;
    case WaitKind::Canceled:
        // At 100 s this wait cannot end by time within a row, which leaves the token as the only
        // wake-up.
        co_await WaitForSeconds(100.0f, setup->source.Token());
        break;
    }
    ++*resumed;
}

TEST_F(AwaitersTest, DestroyingASuspendedFrameLeavesNoWakeUpBehind)
{
    struct Row {
        const char* name;
        WaitKind kind;
    };
    const Row rows[] = {
        {"next frame", WaitKind::NextFrame},
        {"seconds", WaitKind::Seconds},
        {"realtime", WaitKind::SecondsRealtime},
        {"wait until", WaitKind::Until},
        {"completion", WaitKind::Completion},
        {"cancellation token", WaitKind::Canceled},
    };
    Ref<TestBehaviour> owner = MakeBehaviour();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WaitSetup setup;
        int destroyed = 0;
        int resumed = 0;
        Routine routine = StartRoutine(*owner, WaitOfKind(row.kind, &setup, &destroyed, &resumed));
        ASSERT_TRUE(routine.IsRunning());
        EXPECT_EQ(Tasks().WaitingCount(), 1u);
        // The predicate has already been tested once at the await, so later counts are compared
        // with this value and not with 0.
        int callsBeforeStop = setup.predicateCalls;

        routine.Stop();
        EXPECT_FALSE(routine.IsRunning());
        EXPECT_EQ(destroyed, 1) << "the frame's locals are destroyed with it";
        EXPECT_EQ(Tasks().WaitingCount(), 0u);

        // The conditions are fulfilled whatever the row, and 8 frames make 2 s, longer than the 1
        // s waits. A wake-up left behind would show in resumed.
        setup.predicateValue = true;
        setup.completion.SetResult(1);
        setup.source.Cancel();
        Tick(8);
        EXPECT_EQ(resumed, 0);
        EXPECT_EQ(setup.predicateCalls, callsBeforeStop) << "the predicate of a destroyed wait is not tested";
    }
}

} // namespace
} // namespace engine::testing
