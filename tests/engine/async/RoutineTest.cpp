/*
 * Runs coroutines that belong to a behaviour and checks when they may resume and when their frames
 * are destroyed. StartRoutine runs a body at once up to its first suspension; the tests then drive
 * frames with Tick and read the Routine handle, the scheduler's counts, the log or the trace. A
 * Probe kept as a local reports through a counter that the frame and its locals are gone, which
 * tells a stopped routine from one that merely has not resumed yet. The coroutines hold raw
 * pointers to those counters and traces, so the targets must outlive the frames.
 */
#include <optional>
#include <string>
#include <vector>

#include "AsyncTestSupport.h"
#include "engine/async/Awaiters.h"
#include "engine/async/Routine.h"
#include "engine/async/Timer.h"
#include "engine/core/Delegate.h"
#include "engine/core/Time.h"

namespace engine::testing {
namespace {

class RoutineTest : public AsyncTest { };

// The loop has no exit, so the Probe goes only when the suspended frame itself is destroyed. The
// first run stops at the co_await without counting, so steps equals the number of resumptions: 2
// after Tick(2).
Task<void> Ticker(int* destroyed, int* steps)
{
    Probe local(destroyed);
    for (;;) {
        co_await NextFrame();
        ++*steps;
    }
}

// Unlike Ticker this can complete. destroyed at 1 with resumed still 0 means the frame was ended
// in the middle of its wait.
Task<void> LongWait(int* destroyed, int* resumed)
{
    Probe local(destroyed);
    co_await WaitForSeconds(100.0f);
    ++*resumed;
}

TEST_F(RoutineTest, ARoutineOfADestroyedBehaviourNeverResumesAndLosesItsLocals)
{
    struct Row {
        const char* name;
        bool immediate;
        bool destroyObject;
    };
    const Row rows[] = {
        {"Destroy(behaviour)", false, false},
        {"Destroy(object)", false, true},
        {"DestroyImmediate(behaviour)", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<TestBehaviour> owner = MakeBehaviour();
        int destroyed = 0;
        int steps = 0;
        Routine routine = StartRoutine(*owner, Ticker(&destroyed, &steps));
        Tick(2);
        EXPECT_EQ(steps, 2);

        // The two pointer types have no common type that the conditional operator could find by
        // itself, so one branch is cast to Object* and the other converts to it.
        Object* target = row.destroyObject ? static_cast<Object*>(owner->GetGameObject().Get()) : owner.Get();
        if (row.immediate) {
            Object::DestroyImmediate(target);
            EXPECT_FALSE(routine.IsRunning());
            EXPECT_EQ(destroyed, 1);
        } else {
            Object::Destroy(target);
            Tick(); // the routine still runs in this frame: the behaviour lives until its end
            EXPECT_EQ(steps, 3);
        }
        EXPECT_FALSE(owner);
        EXPECT_FALSE(routine.IsRunning());
        EXPECT_EQ(destroyed, 1);
        // The value is 3 after Destroy, which allowed one more step, and 2 after DestroyImmediate,
        // so the later frames are compared with a saved count and not a constant.
        int stepsAtDestruction = steps;
        Tick(5);
        EXPECT_EQ(steps, stepsAtDestruction);
        // Both counts must drop to zero: a wait entry left behind could later resume a frame that
        // no longer exists.
        EXPECT_EQ(Tasks().RunningTaskCount(), 0u);
        EXPECT_EQ(Tasks().WaitingCount(), 0u);
    }
}

// The third row deactivates the object of a behaviour that is already disabled, so the stop cannot
// depend on the behaviour itself changing from enabled to disabled.
TEST_F(RoutineTest, ARoutineStopsWhenItsObjectIsDeactivatedButNotWhenItsBehaviourIsDisabled)
{
    struct Row {
        const char* name;
        bool disable;
        bool deactivate;
        bool stops;
    };
    const Row rows[] = {
        {"SetEnabled(false)", true, false, false},
        {"object SetActive(false)", false, true, true},
        {"SetEnabled(false), then object SetActive(false)", true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<TestBehaviour> owner = MakeBehaviour();
        int destroyed = 0;
        int resumed = 0;
        Routine routine = StartRoutine(*owner, LongWait(&destroyed, &resumed));
        ASSERT_TRUE(routine.IsRunning());
        if (row.disable)
            owner->SetEnabled(false);
        if (row.deactivate)
            owner->GetGameObject()->SetActive(false);
        // Checked before any Tick: the stop, and the destruction of the locals with it, happens
        // inside SetActive(false).
        EXPECT_EQ(routine.IsRunning(), !row.stops);
        EXPECT_EQ(destroyed, row.stops ? 1 : 0);

        owner->GetGameObject()->SetActive(true);
        owner->SetEnabled(true);
        // At 0.25 s a tick and scale 100, ten ticks pass 250 s of game time, well over the 100 s
        // wait, so a surviving routine completes here. The scale is put back because the next row
        // uses the same engine.
        Time::SetTimeScale(100.0f);
        Tick(10);
        Time::SetTimeScale(1.0f);
        EXPECT_EQ(resumed, row.stops ? 0 : 1) << "re-activating does not bring a stopped routine back";
        // False in every row, but for two reasons: the routine was stopped, or it ran to its end.
        EXPECT_FALSE(routine.IsRunning());
    }
}

// The deactivation comes from the routine's own running code, whose frame cannot be destroyed
// under it. The code therefore goes on as far as the second co_await, and the frame ends there.
Task<void> DeactivatesItself(TestBehaviour* owner, int* destroyed, std::vector<std::string>* trace)
{
    Probe local(destroyed);
    co_await NextFrame();
    owner->GetGameObject()->SetActive(false);
    trace->push_back("goes on to its next suspension");
    co_await NextFrame();
    trace->push_back("never");
}

TEST_F(RoutineTest, ARoutineThatDeactivatesItsOwnObjectEndsAtItsNextSuspension)
{
    Ref<TestBehaviour> owner = MakeBehaviour();
    int destroyed = 0;
    Routine routine = StartRoutine(*owner, DeactivatesItself(owner.Get(), &destroyed, &trace));
    Tick();
    EXPECT_EQ(trace, (std::vector<std::string> {"goes on to its next suspension"}));
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(routine.IsRunning());
    Tick(3);
    EXPECT_EQ(trace.size(), 1u);
}

Task<void> StopsOwnerFromPredicate(TestBehaviour* owner, int* destroyed, std::vector<std::string>* trace)
{
    Probe local(destroyed);
    // The frame count keeps the predicate false at first, so the routine is really suspended on it
    // when the stop comes. Returning true after the stop still grants one resumption, which ends
    // at the NextFrame below.
    co_await WaitUntil([owner, trace] {
        if (Time::FrameCount() < 2)
            return false;
        trace->push_back("predicate disables its owner");
        owner->GetGameObject()->SetActive(false);
        return true;
    });
    trace->push_back("resumed after the stop");
    co_await NextFrame();
    trace->push_back("never");
}

// The predicate runs while its frame is suspended; the stop it causes must wait until the test is
// over (the frame holds the predicate), and then the frame goes without any further resumption
// beyond the current step.
TEST_F(RoutineTest, APredicateThatStopsItsOwnRoutineIsSafe)
{
    Ref<TestBehaviour> owner = MakeBehaviour();
    int destroyed = 0;
    Routine routine = StartRoutine(*owner, StopsOwnerFromPredicate(owner.Get(), &destroyed, &trace));
    Tick(3);
    EXPECT_EQ(trace, (std::vector<std::string> {"predicate disables its owner", "resumed after the stop"}));
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(routine.IsRunning());
}

// Takes the address of a handle because the routine to stop does not exist yet when this one
// starts; the pointer is first read a frame later.
Task<void> StopsOther(Routine* other, std::vector<std::string>* trace)
{
    co_await NextFrame();
    trace->push_back("first stops second");
    other->Stop();
}

Task<void> Second(int* destroyed, std::vector<std::string>* trace)
{
    Probe local(destroyed);
    co_await NextFrame();
    trace->push_back("second resumed");
}

TEST_F(RoutineTest, ARoutineStoppedByAnotherInTheSamePassDoesNotResume)
{
    Ref<TestBehaviour> owner = MakeBehaviour();
    int destroyed = 0;
    // The order matters. The first routine starts first and so is ahead in the pass that resumes
    // both; started the other way round, the second could resume before it is stopped. Its handle
    // is assigned before the Tick in which the first one uses it.
    Routine second;
    Routine first = StartRoutine(*owner, StopsOther(&second, &trace));
    second = StartRoutine(*owner, Second(&destroyed, &trace));
    Tick(2);
    EXPECT_EQ(trace, (std::vector<std::string> {"first stops second"}));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Tasks().WaitingCount(), 0u);
}

// Never suspends, so it is complete when StartRoutine returns; an empty trace means that the body
// was not entered at all.
Task<void> Records(std::vector<std::string>* trace)
{
    trace->push_back("ran");
    co_return;
}

TEST_F(RoutineTest, ABehaviourThatCannotRunRoutinesRefusesWithAnError)
{
    Ref<TestBehaviour> owner = MakeBehaviour();
    owner->SetEnabled(false);
    Routine routine = StartRoutine(*owner, Records(&trace));
    EXPECT_FALSE(routine.IsRunning());
    EXPECT_TRUE(trace.empty());
    ASSERT_EQ(log.OfType(LogType::Error).size(), 1u);
    EXPECT_NE(log.OfType(LogType::Error)[0].condition.find("Owner"), std::string::npos);
}

TEST_F(RoutineTest, StopAndStopAllEndRoutinesAndACompletedRoutineIsNotRunning)
{
    Ref<TestBehaviour> owner = MakeBehaviour();
    Ref<TestBehaviour> other = MakeBehaviour("Other");
    int destroyed = 0;
    int steps = 0;
    Routine a = StartRoutine(*owner, Ticker(&destroyed, &steps));
    Routine b = StartRoutine(*owner, Ticker(&destroyed, &steps));
    Routine c = StartRoutine(*other, Ticker(&destroyed, &steps));
    a.Stop();
    // Stopping an ended routine again has no effect: destroyed stays at 1.
    a.Stop();
    EXPECT_EQ(destroyed, 1);
    // Ends only the routines of the behaviour it is given, so b goes and c, which belongs to the
    // other one, runs on. The owner can still start new routines afterwards.
    StopAllRoutines(*owner);
    EXPECT_FALSE(b.IsRunning());
    EXPECT_TRUE(c.IsRunning());
    EXPECT_EQ(destroyed, 2);

    Routine done = StartRoutine(*owner, Records(&trace));
    EXPECT_EQ(trace, (std::vector<std::string> {"ran"}));
    EXPECT_FALSE(done.IsRunning());
    EXPECT_FALSE(Routine().IsRunning());

    // The fixture's engine outlives this test's locals, so c must end here while the counters its
    // frame points to still exist.
    c.Stop();
    EXPECT_EQ(destroyed, 3);
}

// Waits a frame before throwing so that the exception leaves the body during Tick, after
// StartRoutine has returned.
Task<void> Throws()
{
    co_await NextFrame();
    throw std::runtime_error("routine broke");
}

TEST_F(RoutineTest, AnExceptionLeavingARoutineIsLoggedAndEndsIt)
{
    Ref<TestBehaviour> owner = MakeBehaviour();
    Routine routine = StartRoutine(*owner, Throws());
    Tick();
    EXPECT_FALSE(routine.IsRunning());
    auto exceptions = log.OfType(LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].condition.find("routine broke"), std::string::npos);
}

// A behaviour that starts its routine in Awake, before its first OnEnable, as managers do.
class StartsInAwake : public Behaviour {
public:
    Routine routine;
    // The counters are members because Awake already runs inside AddComponent, before a test could
    // hand over any pointers.
    int steps = 0;
    int destroyed = 0;

protected:
    void Awake() override { routine = StartRoutine(*this, Ticker(&destroyed, &steps)); }
};

TEST_F(RoutineTest, ARoutineMayBeStartedInAwake)
{
    Ref<StartsInAwake> owner = GameObject::Create("Manager")->AddComponent<StartsInAwake>();
    EXPECT_TRUE(owner->routine.IsRunning());
    Tick(2);
    EXPECT_EQ(owner->steps, 2);
}

// Destroys its own object immediately from code that is not a hook, then goes on using itself.
class SelfDestroyer : public Behaviour {
public:
    std::vector<std::string>* trace = nullptr;
    int uses = 0;

    void DestroyAndGoOn()
    {
        Object::DestroyImmediate(GetGameObject().Get());
        ++uses; // a use after free under the sanitizer if the object went at once
        trace->push_back(IsDestroyed() ? "freed under its code" : "alive until its code returns");
    }

    // The first wait moves the destruction out of StartRoutine and into a resumption by the
    // scheduler. The last line would run only if the frame survived the destruction of its
    // behaviour.
    Task<void> Routine()
    {
        co_await NextFrame();
        DestroyAndGoOn();
        co_await NextFrame();
        trace->push_back("resumed after its destruction");
    }
};

TEST_F(RoutineTest, CodeOfAnObjectThatDestroysItselfImmediatelyFinishesBeforeTheObjectGoes)
{
    // Each row reaches DestroyAndGoOn by a different way into user code. The timer is passed in
    // from the loop so that it outlives the call to run, which returns before the timer fires.
    struct Row {
        const char* name;
        void (*run)(SelfDestroyer& self, std::optional<Timer>& timer);
    };
    const Row rows[] = {
        {"routine", [](SelfDestroyer& self, std::optional<Timer>&) { StartRoutine(self, self.Routine()); }},
        {"timer callback",
            [](SelfDestroyer& self, std::optional<Timer>& timer) {
                SelfDestroyer* raw = &self;
                // The interval is shorter than a tick, so the first frame fires it. The owner
                // option stops the timer along with the object; otherwise the next firing would
                // call through a dangling raw pointer.
                timer.emplace(
                    0.01f, [raw] { raw->DestroyAndGoOn(); }, TimerOptions {.owner = raw});
                timer->Start();
            }},
        {"posted delegate",
            [](SelfDestroyer& self, std::optional<Timer>&) {
                Engine::Current().Post(Delegate<void()>::Bind(&self, &SelfDestroyer::DestroyAndGoOn));
            }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The trace belongs to the fixture and is shared by the rows, so it has to be emptied for
        // each exact comparison.
        trace.clear();
        Ref<SelfDestroyer> self = GameObject::Create("Self")->AddComponent<SelfDestroyer>();
        self->trace = &trace;
        std::optional<Timer> timer;
        row.run(*self, timer);
        Tick(3);
        EXPECT_FALSE(self) << "destroyed once its code returned";
        EXPECT_EQ(trace, (std::vector<std::string> {"alive until its code returns"}));
        EXPECT_EQ(Tasks().RunningTaskCount(), 0u);
    }
}

} // namespace
} // namespace engine::testing
