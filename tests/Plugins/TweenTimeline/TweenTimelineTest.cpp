/*
 * Checks how a TweenTimeline gathers the tweens, callbacks and links on its object into one
 * sequence, and how that sequence is reused, restarted, nested, looped and killed. Children are
 * added and configured first, then Play builds the sequence, and Tick moves time on in quarter
 * seconds so that expected values can be worked out by hand. Links are also asked directly for
 * their duration, label and tween, including links that lead back to their own timeline. The
 * player component is checked for starting the timeline when its object becomes active.
 */
#include <gtest/gtest.h>

#include "Plugins/TweenTimeline/Runtime/TweenCallback.h"
#include "Plugins/TweenTimeline/Runtime/TweenLink.h"
#include "Plugins/TweenTimeline/Runtime/TweenTimeline.h"
#include "Plugins/TweenTimeline/Runtime/TweenTimelinePlayer.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenAnimation.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace Kestro {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::tween::TweenAnimation;
using engine::tween::TweenAnimationType;

class TweenTimelineTest : public ::testing::Test {
protected:
    void Tick(int frames, float dt = 0.25f)
    {
        for (int i = 0; i < frames; ++i)
            engine.Tick(dt);
    }
    // The scale runs linearly from 1 to 2, so during a single pass it equals 1 plus the time since
    // the delay divided by the duration.
    Ref<TweenAnimation> AddScaleTween(GameObject& object, float delay, float duration, int loops = 1)
    {
        auto anim = object.AddComponent<TweenAnimation>();
        anim->animationType = TweenAnimationType::Scale;
        anim->endValueV3 = {2, 2, 2};
        anim->easeType = "Linear";
        anim->delay = delay;
        anim->duration = duration;
        anim->loops = loops;
        anim->autoGenerate = false; // the timeline builds it
        return anim;
    }

    gctest::TempDir dir;
    engine::Engine engine {gctest::TestEngineOptions(dir.Path())};
};

TEST_F(TweenTimelineTest, ChildrenArePlacedByTheirOwnDelays)
{
    Ref<GameObject> object = GameObject::Create("timeline");
    AddScaleTween(*object, 0.5f, 1);
    auto callback = object->AddComponent<TweenCallback>();
    callback->delay = 2;
    int fired = 0;
    auto connection = callback->onCallback.Connect(engine::Delegate<void()>([&] { ++fired; }));
    auto timeline = object->AddComponent<TweenTimeline>();
    auto sequence = timeline->Play();
    ASSERT_TRUE(sequence);
    // The scale ends at 0.5 + 1 = 1.5 s and the callback sits at 2 s, so the latest child sets the
    // length.
    EXPECT_FLOAT_EQ(sequence->Duration(), 2);
    struct Row {
        int ticks;
        float scale;
        int fired;
    };
    // Each row moves on by 0.5 s: at 0.5 s the scale is just starting, at 1 s it is half done, at
    // 1.5 s it is finished, and at 2 s the callback fires.
    const Row rows[] = {{2, 1, 0}, {2, 1.5f, 0}, {2, 2, 0}, {2, 2, 1}};
    for (const Row& row : rows) {
        Tick(row.ticks);
        SCOPED_TRACE(engine.FrameCount());
        EXPECT_FLOAT_EQ(object->GetTransform().LocalScale().x, row.scale);
        EXPECT_EQ(fired, row.fired);
    }
}

TEST_F(TweenTimelineTest, PlayReusesTheSequenceAndRebuildsAfterTheLibraryKilledIt)
{
    Ref<GameObject> object = GameObject::Create("timeline");
    auto callback = object->AddComponent<TweenCallback>();
    callback->delay = 0.5f;
    auto timeline = object->AddComponent<TweenTimeline>();
    auto first = timeline->Play();
    auto childTween = callback->tween;
    EXPECT_EQ(timeline->Play(), first) << "nothing is rebuilt";
    EXPECT_EQ(callback->tween, childTween);
    // 0.75 s, which is past the callback at 0.5 s and so past the end of the sequence.
    Tick(3);
    EXPECT_FALSE(first->IsActive()) << "completed and auto-killed";
    // The timeline no longer hands out a killed sequence, which is what makes the next Play build
    // a new one.
    EXPECT_FALSE(timeline->Sequence());
    auto second = timeline->Play();
    EXPECT_NE(second, first);
    EXPECT_NE(callback->tween, childTween) << "every child makes a new tween";
}

TEST_F(TweenTimelineTest, RestartReplaysFromTheStart)
{
    Ref<GameObject> object = GameObject::Create("timeline");
    AddScaleTween(*object, 0, 1);
    auto timeline = object->AddComponent<TweenTimeline>();
    auto sequence = timeline->Play();
    // Keeps the sequence alive past its end at 1 s, so that Restart has the same one to rewind.
    sequence->SetAutoKill(false);
    Tick(4);
    EXPECT_FLOAT_EQ(object->GetTransform().LocalScale().x, 2);
    EXPECT_EQ(timeline->Restart(), sequence);
    // No tick comes between Restart and this check, so the start value must be written at once.
    EXPECT_FLOAT_EQ(object->GetTransform().LocalScale().x, 1) << "rewound to the start values";
}

TEST_F(TweenTimelineTest, CallbackCreateTweenKeepsAnActiveTweenUnlessRegenerating)
{
    Ref<GameObject> object = GameObject::Create("c");
    auto callback = object->AddComponent<TweenCallback>();
    // The first argument asks for a new tween even if one is active, the second says whether it
    // plays. Without regeneration the active tween is returned as it is; with it the old tween is
    // killed.
    auto first = callback->CreateTween(false, true);
    EXPECT_EQ(callback->CreateTween(false, true), first);
    auto second = callback->CreateTween(true, false);
    EXPECT_NE(second, first);
    EXPECT_FALSE(first->IsActive());
    EXPECT_FALSE(second->IsPlaying()) << "andPlay false pauses it";
    EXPECT_EQ(callback->Label(), "<i>Callback</i>");
    callback->id = "boom";
    EXPECT_EQ(callback->Label(), "boom");
}

TEST_F(TweenTimelineTest, LinkDurationLabelAndValidity)
{
    Ref<GameObject> host = GameObject::Create("host");
    Ref<GameObject> other = GameObject::Create("other");
    auto link = host->AddComponent<TweenLink>();
    // Without a timeline a link reports a length of 1 s and counts as active, though it is not
    // valid.
    EXPECT_FLOAT_EQ(link->Duration(), 1.0f);
    EXPECT_EQ(link->Label(), "\u21aa None");
    EXPECT_FALSE(link->IsValid());
    EXPECT_TRUE(link->IsActive());

    AddScaleTween(*other, 1, 2, 3);
    // An endless child counts as a single pass, so it ends at 5 s and the first child's 7 s
    // decides the duration.
    AddScaleTween(*other, 4, 1, -1);
    auto linked = other->AddComponent<TweenTimeline>();
    link->timeline = linked;
    EXPECT_FLOAT_EQ(link->Duration(), 7) << "max(1 + 2 x 3, 4 + 1 x 1)";
    EXPECT_EQ(link->Label(), "\u21aa other");
    // An id takes precedence over the name of the linked object.
    link->id = "intro";
    EXPECT_EQ(link->Label(), "\u21aa intro");
    linked->SetEnabled(false);
    EXPECT_FALSE(link->IsActive());
    EXPECT_FALSE(link->CreateTween(true, true)) << "an inactive timeline contributes nothing";
}

TEST_F(TweenTimelineTest, ALinkNestsTheOtherTimelineAfterItsDelayOnce)
{
    Ref<GameObject> host = GameObject::Create("host");
    Ref<GameObject> other = GameObject::Create("other");
    AddScaleTween(*other, 0, 1);
    auto linked = other->AddComponent<TweenTimeline>();
    auto link = host->AddComponent<TweenLink>();
    link->timeline = linked;
    link->delay = 1;
    auto timeline = host->AddComponent<TweenTimeline>();
    auto sequence = timeline->Play();
    // The link's delay of 1 s plus the nested timeline's 1 s.
    EXPECT_FLOAT_EQ(sequence->Duration(), 2);
    Tick(4);
    EXPECT_FLOAT_EQ(other->GetTransform().LocalScale().x, 1) << "still in the link's delay";
    Tick(2);
    // 1.5 s in all, of which 1 s is the delay, so the nested scale is half done.
    EXPECT_FLOAT_EQ(other->GetTransform().LocalScale().x, 1.5f);

    // Asking the link again while the nested sequence lives does not prepend the delay again.
    auto nested = linked->Sequence();
    float before = nested->Duration();
    // Even with regeneration asked for, the duration must stay the same; a delay added again would
    // make it 1 s longer.
    link->CreateTween(true, true);
    EXPECT_FLOAT_EQ(nested->Duration(), before);
}

TEST_F(TweenTimelineTest, LinksThatFormACycleAreRefusedWithAWarning)
{
    gctest::LogRecorder log;
    Ref<GameObject> a = GameObject::Create("a");
    Ref<GameObject> b = GameObject::Create("b");
    auto ta = a->AddComponent<TweenTimeline>();
    auto tb = b->AddComponent<TweenTimeline>();
    auto ab = a->AddComponent<TweenLink>();
    ab->timeline = tb;
    auto ba = b->AddComponent<TweenLink>();
    ba->timeline = ta;
    // Measuring a link means measuring the children of its timeline, here a link back to a. The
    // way back counts as 0, otherwise the two would ask each other without end.
    EXPECT_FLOAT_EQ(ab->Duration(), 0) << "b's only child leads back to a";
    auto sequence = ta->Play();
    // Only the link that closes the circle is refused; the timeline being played still gets its
    // sequence.
    ASSERT_TRUE(sequence);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning,
        "TweenLink.CreateTween on b: the timeline of a reaches itself through links"));
    auto self = a->AddComponent<TweenLink>();
    self->timeline = ta;
    EXPECT_FALSE(self->CreateTween(true, true)) << "a link to its own timeline";
    Tick(4);
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

TEST_F(TweenTimelineTest, PlayerPlaysOnEnableWithItsLoops)
{
    for (bool playOnEnable : {true, false}) {
        SCOPED_TRACE(playOnEnable);
        Ref<GameObject> object = GameObject::Create("player");
        // Inactive during the setup, so playOnEnable and loops already have their values when
        // SetActive(true) enables the player.
        object->SetActive(false);
        AddScaleTween(*object, 0, 1);
        auto player = object->AddComponent<TweenTimelinePlayer>();
        player->playOnEnable = playOnEnable;
        player->loops = 3;
        object->SetActive(true);
        // The test never adds a timeline itself; adding the player must have brought it along.
        auto timeline = object->GetComponent<TweenTimeline>();
        ASSERT_TRUE(timeline) << "the player requires a timeline";
        if (playOnEnable) {
            ASSERT_TRUE(timeline->Sequence());
            EXPECT_EQ(timeline->Sequence()->Loops(), 3);
        } else {
            EXPECT_FALSE(timeline->Sequence());
        }
        engine::Object::DestroyImmediate(object.Get());
    }
}

TEST_F(TweenTimelineTest, DestroyingTheObjectOrAChildMidPlayIsSafe)
{
    Ref<GameObject> object = GameObject::Create("timeline");
    auto callback = object->AddComponent<TweenCallback>();
    callback->delay = 1;
    int fired = 0;
    auto connection = callback->onCallback.Connect(engine::Delegate<void()>([&] { ++fired; }));
    AddScaleTween(*object, 0, 2);
    auto timeline = object->AddComponent<TweenTimeline>();
    auto sequence = timeline->Play();
    Tick(1);
    engine::Object::DestroyImmediate(callback.Get());
    // Brings the time to 1.25 s, past the 1 s at which the callback would have fired, while the 2
    // s scale keeps the sequence running.
    Tick(4);
    EXPECT_EQ(fired, 0) << "the destroyed callback component is not called";
    engine::Object::DestroyImmediate(object.Get());
    Tick(2);
    // The sequence is 2 s long and only 1.75 s have been ticked, so it has not simply run out;
    // destroying its object ended it.
    EXPECT_FALSE(sequence->IsActive()) << "the sequence dies with its object";
}

} // namespace
} // namespace Kestro
