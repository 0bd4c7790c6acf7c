/*
 * Drives Timer objects with frames of fixed length and counts their callbacks. A timer gathers
 * elapsed time while it runs and fires at most once a frame when its interval is reached; options
 * add a firing inside Start, real time instead of game time, and an owner whose destruction stops
 * it. Several tests have the callback act on its own timer, by stopping, restarting or destroying
 * it, or throw. The last test needs no fixture because its timer outlives one engine and starts
 * again on another.
 */
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

#include "AsyncTestSupport.h"
#include "engine/async/Timer.h"
#include "engine/core/Delegate.h"
#include "engine/core/Time.h"

namespace engine::testing {
namespace {

class TimerTest : public AsyncTest { };

TEST_F(TimerTest, FiresEveryIntervalAndOnceAtStartWhenAsked)
{
    // The expected count is the whole intervals in ticks x 0.25 s, plus one for a firing at start:
    // 2.5 s at 1 s gives 2, or 3 with the start firing. As 0.25 has an exact binary form, the sums
    // carry no rounding error.
    struct Row {
        const char* name;
        float interval;
        bool fireAtStart;
        int ticks;
        int expected;
    };
    // dt 0.25 s.
    const Row rows[] = {
        {"1 s over 10 ticks (2.5 s)", 1.0f, false, 10, 2},
        {"1 s over 10 ticks, fire at start", 1.0f, true, 10, 3},
        {"0.5 s over 8 ticks (2 s)", 0.5f, false, 8, 4},
        {"every frame", 0.25f, false, 6, 6},
        {"longer than the run", 60.0f, true, 20, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int fired = 0;
        Timer timer(row.interval, [&] { ++fired; }, {.fireAtStart = row.fireAtStart});
        EXPECT_FALSE(timer.IsRunning());
        timer.Start();
        EXPECT_TRUE(timer.IsRunning());
        EXPECT_EQ(fired, row.fireAtStart ? 1 : 0) << "the firing at start happens inside Start";
        Tick(row.ticks);
        EXPECT_EQ(fired, row.expected);
        // FireCount includes the firing at start.
        EXPECT_EQ(timer.FireCount(), row.expected);
        timer.Stop();
        Tick(row.ticks);
        EXPECT_EQ(fired, row.expected) << "a stopped timer is silent";
    }
}

TEST_F(TimerTest, RestartResetsTheElapsedTime)
{
    int fired = 0;
    Timer timer(1.0f, [&] { ++fired; });
    timer.Start();
    Tick(3);
    EXPECT_FLOAT_EQ(timer.Elapsed(), 0.75f);
    // Elapsed time was 0.75 s. Without the reset the next tick would fire; with it, four more
    // ticks are needed.
    timer.Restart();
    EXPECT_FLOAT_EQ(timer.Elapsed(), 0.0f);
    Tick(3);
    EXPECT_EQ(fired, 0) << "0.75 s since the restart";
    Tick();
    EXPECT_EQ(fired, 1);
    timer.Start();
    Tick(3);
    EXPECT_EQ(fired, 1) << "Start on a running timer changes nothing";
    Tick();
    EXPECT_EQ(fired, 2);
}

TEST_F(TimerTest, GameTimeFollowsTheTimeScaleAndRealTimeDoesNot)
{
    struct Row {
        const char* name;
        float timeScale;
        bool realtime;
        // At scale 0.5 the 4 s of real time are 2 s of game time, so a game-time timer fires twice
        // while a real-time one still fires four times.
        int expected; // firings of a 1 s timer over 16 ticks (4 s of real time)
    };
    const Row rows[] = {
        {"game time, scale 1", 1.0f, false, 4},
        {"game time, scale 0.5", 0.5f, false, 2},
        {"game time, scale 0", 0.0f, false, 0},
        {"real time, scale 0", 0.0f, true, 4},
        {"real time, scale 0.5", 0.5f, true, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Time::SetTimeScale(row.timeScale);
        int fired = 0;
        Timer timer(1.0f, [&] { ++fired; }, {.useRealTime = row.realtime});
        timer.Start();
        Tick(16);
        EXPECT_EQ(fired, row.expected);
    }
}

TEST_F(TimerTest, ALongFrameFiresOnceAndKeepsThePhase)
{
    int fired = 0;
    Timer timer(1.0f, [&] { ++fired; });
    timer.Start();
    // The step passes the marks at 1, 2 and 3 s but fires once and keeps the remainder, 3.5 - 3 =
    // 0.5 s. Were elapsed time set to zero instead, the next firing would come at 4.5 s and not at
    // 4 s.
    engine.Tick(3.5f);
    EXPECT_EQ(fired, 1) << "no burst for the intervals stepped over";
    EXPECT_FLOAT_EQ(timer.Elapsed(), 0.5f);
    engine.Tick(0.5f);
    EXPECT_EQ(fired, 2) << "the next firing is at 4 s, on the interval grid";
}

TEST_F(TimerTest, ATimerOwnedByAComponentStopsWhenTheComponentIsDestroyed)
{
    Ref<TestBehaviour> owner = MakeBehaviour();
    int fired = 0;
    Timer timer(0.25f, [&] { ++fired; }, {.owner = owner.Get()});
    timer.Start();
    Tick(2);
    EXPECT_EQ(fired, 2);
    Object::Destroy(owner.Get());
    Tick();
    EXPECT_EQ(fired, 3) << "the owner lives to the end of the frame";
    EXPECT_FALSE(timer.IsRunning());
    Tick(2);
    EXPECT_EQ(fired, 3);
    // With its owner gone, Start leaves the timer stopped and does not throw, unlike Start without
    // an engine.
    timer.Start();
    EXPECT_FALSE(timer.IsRunning()) << "an owned timer cannot outlive its owner";
}

TEST_F(TimerTest, TheCallbackMayStopRestartOrDestroyItsOwnTimer)
{
    int fired = 0;
    std::optional<Timer> self;
    // The reset destroys the timer, and the callback stored in it, while that callback is still
    // running. The lambda touches none of its captures afterwards.
    self.emplace(0.25f, [&] {
        ++fired;
        self.reset();
    });
    self->Start();
    Timer other(0.25f, [&] { ++fired; });
    other.Start();
    Tick(3);
    // One firing from the timer that destroyed itself and three from the other, which must not be
    // disturbed by the removal during the pass.
    EXPECT_EQ(fired, 1 + 3);

    int stops = 0;
    Timer* stopper = nullptr;
    Timer stopping(0.25f, [&] {
        ++stops;
        stopper->Stop();
    });
    // Set before Start, since the callback reads the pointer at its first firing.
    stopper = &stopping;
    stopping.Start();
    Tick(3);
    EXPECT_EQ(stops, 1);
}

TEST_F(TimerTest, AThrowingCallbackIsLoggedAndTheOtherTimersAndLaterFramesGoOn)
{
    int fired = 0;
    Timer failing(0.25f, [] { throw std::runtime_error("timer callback broke"); });
    Timer other(0.25f, [&] { ++fired; });
    // The failing timer starts first, so an exception that escaped its callback would also cost
    // the other timer its firing in that frame.
    failing.Start();
    other.Start();
    Tick(3);
    EXPECT_EQ(fired, 3);
    // One entry for each of the three frames: a throw neither stops the timer nor silences later
    // failures.
    EXPECT_EQ(log.OfType(LogType::Exception).size(), 3u);
    EXPECT_TRUE(failing.IsRunning());
}

class Listener : public Behaviour {
public:
    int* calls = nullptr;
    void OnTimer() { ++*calls; }
};

TEST_F(TimerTest, ADelegateBoundToADestroyedObjectDoesNothing)
{
    Ref<Listener> listener = GameObject::Create("Listener")->AddComponent<Listener>();
    int count = 0;
    int* calls = &count;
    listener->calls = calls;
    // The delegate is bound to the listener but the timer is given no owner. Destroying the
    // listener thus turns the calls into nothing while the timer keeps firing, and the count stays
    // at 2.
    Timer timer(0.25f, Delegate<void()>::Bind(listener.Get(), &Listener::OnTimer), {.fireAtStart = true});
    timer.Start();
    EXPECT_EQ(*calls, 1);
    Tick();
    EXPECT_EQ(*calls, 2);
    Object::DestroyImmediate(listener.Get());
    Tick(2);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(timer.IsRunning()) << "the timer has no owner; only its callback went quiet";
}

TEST_F(TimerTest, ACallbackThatRestartsItsTimerDoesNotReEnterItself)
{
    int fired = 0;
    int depth = 0;
    int deepest = 0;
    std::optional<Timer> timer;
    timer.emplace(
        0.25f,
        [&] {
            // depth is above 1 only if the callback is entered again before it returns. With
            // fireAtStart set, a Restart that fired from in here would recurse without end, so the
            // start firing is left out during a callback.
            ++fired;
            ++depth;
            deepest = std::max(deepest, depth);
            timer->Restart();
            --depth;
        },
        TimerOptions {.fireAtStart = true});
    timer->Start();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(deepest, 1);
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_FLOAT_EQ(timer->Elapsed(), 0.0f) << "the restart begins a run from zero";
    Tick(); // one firing on the interval, whose restart does not fire again
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(deepest, 1);
    timer->Restart(); // from outside the callback the start firing happens as before
    EXPECT_EQ(fired, 3);
}

TEST_F(TimerTest, BadArgumentsAreRefused)
{
    EXPECT_THROW(Timer(0.0f, [] {}), std::invalid_argument);
    EXPECT_THROW(Timer(-1.0f, [] {}), std::invalid_argument);
    // NaN needs its own case because every ordered comparison with it is false, so a test for
    // interval <= 0 would let it through.
    EXPECT_THROW(Timer(std::numeric_limits<float>::quiet_NaN(), [] {}), std::invalid_argument);
    EXPECT_THROW(Timer(1.0f, nullptr), std::invalid_argument);
    Timer timer(1.0f, [] {});
    EXPECT_THROW(timer.SetInterval(0.0f), std::invalid_argument);
    // The refused value must leave the old interval in place.
    EXPECT_FLOAT_EQ(timer.Interval(), 1.0f);
}

// The timer is declared before either engine and so outlives the first one, whose destruction
// stops it. It is not restarted by itself: each engine gives one firing, after an explicit Start.
TEST(TimerEngineTest, ATimerOutlivingItsEngineIsStoppedAndCanStartOnTheNextOne)
{
    int fired = 0;
    Timer timer(0.25f, [&] { ++fired; });
    TempDir dir;
    {
        Engine engine(TestEngineOptions(dir));
        timer.Start();
        engine.Tick(kDt);
        EXPECT_EQ(fired, 1);
    }
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_THROW(timer.Start(), std::logic_error) << "no engine";
    Engine next(TestEngineOptions(dir));
    timer.Start();
    next.Tick(kDt);
    EXPECT_EQ(fired, 2);
}

} // namespace
} // namespace engine::testing
