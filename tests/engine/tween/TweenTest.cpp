/*
 * Exercises single tweens: timing, delays, loops, control calls, callbacks and the ways they are
 * killed. Each test starts tweens on plain values or transforms, advances the engine in ticks of a
 * quarter of a second and compares the result with linear arithmetic. Finished tweens are killed
 * by default, so tests that go on using one after its end turn that off.
 */
#include <stdexcept>
#include <vector>

#include "tests/support/LogRecorder.h"
#include "tests/engine/tween/TweenTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine::tween::testing {
namespace {

TEST_F(TweenTest, ValueRunsToItsEndCompletesOnceAndIsKilled)
{
    Value value;
    int completed = 0, killed = 0, started = 0;
    auto t = value.To(10, 1);
    t->OnStart([&] { ++started; }).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    std::vector<float> seen;
    // Four ticks make up the full second; the fifth checks that nothing is written or reported
    // after the end.
    for (int i = 0; i < 5; ++i) {
        Tick(1);
        seen.push_back(value.v);
    }
    EXPECT_EQ(seen, (std::vector<float> {2.5f, 5, 7.5f, 10, 10}));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(t->IsActive()) << "auto-kill is the default";
    EXPECT_EQ(Manager().ActiveCount(), 0u);
}

TEST_F(TweenTest, DelayPostponesTheStartAndTheStartValueIsReadThen)
{
    Value value;
    auto t = value.To(10, 1);
    t->SetDelay(0.5f);
    Tick(1);
    // The start value is read when the delay ends, not when the tween is made, so this change
    // takes effect and the tween covers 6 to 10.
    value.v = 6; // changed during the delay
    Tick(1);
    EXPECT_TRUE(t->HasStarted()) << "0.5 s reached: started at its start value";
    EXPECT_FLOAT_EQ(value.v, 6);
    Tick(2);
    EXPECT_FLOAT_EQ(value.v, 8) << "half way from 6 to 10";
    // The full duration includes the delay: 0.5 + 1.
    EXPECT_FLOAT_EQ(t->FullDuration(), 1.5f);
}

TEST_F(TweenTest, LoopsRepeatFromTheStartAndCountEachLoop)
{
    Value value;
    int steps = 0, completed = 0;
    auto t = value.To(4, 1);
    t->SetLoops(3).SetAutoKill(false).OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completed; });
    // One loop is over and the second is a quarter through, so the value is 4 * 0.25 = 1.
    Tick(5); // 1.25 s
    EXPECT_FLOAT_EQ(value.v, 1);
    EXPECT_EQ(steps, 1);
    // 13 ticks pass the end of the third loop at 3 s, and the surplus must not start a fourth.
    Tick(8); // 3.25 s
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(value.v, 4);
    EXPECT_TRUE(t->IsActive()) << "auto-kill off keeps it";
    EXPECT_FALSE(t->IsPlaying());
    t->Restart();
    Tick(1);
    EXPECT_FLOAT_EQ(value.v, 1) << "a completed tween restarts";
}

TEST_F(TweenTest, EndlessLoopsNeverCompleteAndALongFrameStaysBounded)
{
    Value value;
    int steps = 0;
    auto t = value.To(1, 0.001f);
    t->SetLoops(-1).OnStepComplete([&] { ++steps; });
    // 1000 s at 0.001 s a loop is a million loops in one frame. Reporting each of them would make
    // the frame's cost grow with its length.
    engine.Tick(1000.0f);
    EXPECT_TRUE(t->IsActive());
    EXPECT_FALSE(t->IsComplete());
    EXPECT_LE(steps, 2) << "a frame of a million loops replays only the last loop ends";
    EXPECT_EQ(t->FullDuration(), kInfiniteDuration);
    t->Complete();
    EXPECT_FALSE(t->IsActive()) << "completing an endless tween ends its running loop and kills it";
    EXPECT_FLOAT_EQ(value.v, 1);
}

TEST_F(TweenTest, ControlTable)
{
    struct Row {
        const char* name;
        void (*act)(Tween&);
        // One tick moves the value by 8 / 2 * 0.25 = 1. Going to 0.25 s while playing gives 1 and
        // one tick later 2, whereas going to 1.5 s paused gives 6 and stays there.
        int ticksAfter;
        float expected;
        bool playing;
    };
    // A 2 s linear tween 0 -> 8, advanced 0.5 s (value 2) before the action.
    const Row rows[] = {
        {"pause holds", [](Tween& t) { t.Pause(); }, 2, 2, false},
        {"toggle pause holds", [](Tween& t) { t.TogglePause(); }, 2, 2, false},
        {"toggle twice plays", [](Tween& t) { t.TogglePause(); t.TogglePause(); }, 2, 4, true},
        {"rewind goes back and pauses", [](Tween& t) { t.Rewind(); }, 2, 0, false},
        {"restart plays from the start", [](Tween& t) { t.Restart(); }, 2, 2, true},
        {"goto 1.5 s paused", [](Tween& t) { t.Goto(1.5f); }, 2, 6, false},
        {"goto 0.25 s playing", [](Tween& t) { t.Goto(0.25f, true); }, 1, 2, true},
        {"complete jumps to the end", [](Tween& t) { t.Complete(); }, 1, 8, false},
        {"kill keeps the value", [](Tween& t) { t.Kill(); }, 2, 2, false},
        {"kill with complete", [](Tween& t) { t.Kill(true); }, 1, 8, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Value value;
        auto t = value.To(8, 2);
        Tick(2);
        ASSERT_FLOAT_EQ(value.v, 2);
        // The tween is kept through its pointer, so its playing state can be read even after an
        // action that killed it.
        row.act(*t);
        Tick(row.ticksAfter);
        EXPECT_FLOAT_EQ(value.v, row.expected);
        EXPECT_EQ(t->IsPlaying(), row.playing);
        t->Kill(); // its setter names this row's value
    }
}

TEST_F(TweenTest, RestartWithOrWithoutTheDelay)
{
    Value value;
    auto t = value.To(4, 1);
    t->SetDelay(1).SetAutoKill(false);
    // 2 s cover the 1 s delay and the 1 s run.
    Tick(8);
    ASSERT_FLOAT_EQ(value.v, 4);
    t->Restart(true);
    // Half a second lies inside the 1 s delay, so the value has gone back to 0 and waits there.
    Tick(2);
    EXPECT_FLOAT_EQ(value.v, 0) << "in the delay again, at the start value";
    t->Restart(false);
    Tick(2);
    EXPECT_FLOAT_EQ(value.v, 2) << "no delay: half way after 0.5 s";
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale)
{
    Value scaled, unscaled;
    scaled.To(4, 1);
    unscaled.To(4, 1)->SetUpdate(true);
    // Zero stops scaled time completely, while the unscaled tween still receives its 0.5 s and
    // reaches 2.
    Time::SetTimeScale(0);
    Tick(2);
    EXPECT_FLOAT_EQ(scaled.v, 0);
    EXPECT_FLOAT_EQ(unscaled.v, 2);
}

TEST_F(TweenTest, ADestroyedLinkOrTargetKillsTheTweenBeforeItsSetterRuns)
{
    for (bool viaLink : {true, false}) {
        SCOPED_TRACE(viaLink ? "link" : "target");
        Ref<GameObject> object = GameObject::Create("moving");
        int writes = 0, killed = 0;
        // The setter counts its calls, so a write after the object is gone would show as a second
        // one.
        auto t = Tweens::To<float>([] { return 0.0f; }, [&](const float&) { ++writes; }, 1, 1);
        t->OnKill([&] { ++killed; });
        if (viaLink)
            t->SetLink(object);
        else
            t->SetTarget(Ref<Object>(object.Get()));
        Tick(1);
        ASSERT_EQ(writes, 1);
        // The object is destroyed at once, between two ticks, so the next update already has to
        // notice it before calling the setter.
        Object::DestroyImmediate(object.Get());
        Tick(2);
        EXPECT_EQ(writes, 1);
        EXPECT_EQ(killed, 1);
        EXPECT_FALSE(t->IsActive());
    }
}

TEST_F(TweenTest, TransformShortcutsMoveScaleAndDieWithTheTransform)
{
    Ref<GameObject> object = GameObject::Create("box");
    Transform& transform = object->GetTransform();
    transform.SetLocalPosition({1, 2, 3});
    auto moveY = Tweens::LocalMoveY(transform, 6, 1);
    // The ease is set explicitly because the expected half-way values hold for a linear curve: y
    // goes from 2 to 6 and is at 4, the scale goes from 1 to 3 and is at 2.
    moveY->SetEase(Ease::Linear);
    auto scale = Tweens::Scale(transform, 3.0f, 1);
    scale->SetEase(Ease::Linear);
    Tick(2);
    EXPECT_EQ(transform.LocalPosition(), (Vector3 {1, 4, 3}));
    EXPECT_EQ(transform.LocalScale(), (Vector3 {2, 2, 2}));
    // Kills by target and returns how many tweens it ended.
    EXPECT_EQ(Tweens::Kill(transform), 2) << "both tweens target the transform";
    EXPECT_FALSE(moveY->IsActive());

    auto move = Tweens::Move(transform, {10, 0, 0}, 1);
    Object::DestroyImmediate(object.Get());
    Tick(3);
    EXPECT_FALSE(move->IsActive());
}

TEST_F(TweenTest, RelativeAndFromValues)
{
    Value value;
    value.v = 3;
    // Relative makes the end an offset from the start value: 3 + 2 = 5.
    value.To(2, 1)->SetRelative();
    Tick(4);
    EXPECT_FLOAT_EQ(value.v, 5);
    Value other;
    // Starts at 6 instead of the current 0, so half way to 10 is 8.
    other.To(10, 1)->From(6);
    Tick(2);
    EXPECT_FLOAT_EQ(other.v, 8);
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndTheTweenGoesOn)
{
    gctest::LogRecorder log;
    Value value;
    int completed = 0;
    auto t = value.To(4, 1);
    t->OnUpdate([] { throw std::runtime_error("update handler failed"); }).OnComplete([&] { ++completed; });
    Tick(4);
    EXPECT_FLOAT_EQ(value.v, 4);
    EXPECT_EQ(completed, 1);
    // The handler throws on each of the four ticks and each throw is logged, without costing the
    // tween its progress or its completion.
    EXPECT_EQ(log.Count(LogType::Exception), 4);
}

TEST_F(TweenTest, TweensMadeOrKilledDuringThePassAreSafe)
{
    Value a, b;
    TweenerPtr<float> second;
    // Made before the other tween and updated ahead of it: at 10 units per second it writes 2.5 in
    // the first tick, and then the other tween's update callback kills it.
    auto victim = b.To(100, 10);
    auto first = a.To(1, 0.25f);
    first->OnComplete([&] { second = b.To(4, 1); });
    first->OnUpdate([&] { victim->Kill(); });
    Tick(1);
    ASSERT_TRUE(second);
    EXPECT_FLOAT_EQ(b.v, 2.5f) << "the victim wrote once before it was killed, the new tween not yet";
    Tick(1);
    // The new tween runs from 2.5 to 4 in 1 s, so one tick adds 1.5 * 0.25 = 0.375.
    EXPECT_FLOAT_EQ(b.v, 2.875f) << "the new tween starts in the next frame, from 2.5";
}

TEST_F(TweenTest, ANegativeOrNonFiniteSettingIsSanitised)
{
    Value value;
    auto t = value.To(1, -5);
    // Negative times become 0 and a loop count of 0 becomes 1, so the tween still plays once and
    // finishes in its first tick.
    t->SetDelay(-1).SetLoops(0);
    EXPECT_FLOAT_EQ(t->Duration(), 0);
    EXPECT_FLOAT_EQ(t->Delay(), 0);
    EXPECT_EQ(t->Loops(), 1);
    Tick(1);
    EXPECT_FLOAT_EQ(value.v, 1) << "a tween of no duration jumps to its end";
    EXPECT_FALSE(t->IsActive());
}

} // namespace
} // namespace engine::tween::testing
