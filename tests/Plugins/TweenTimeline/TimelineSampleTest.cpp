#include "Plugins/TweenTimeline/Samples/TimelineTest.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/input/Keyboard.h"
#include "engine/tween/TweenAnimation.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace Kestro::Sample {
namespace {

using engine::GameObject;
using engine::LogType;
using engine::Ref;
using engine::input::Key;
using engine::input::Keyboard;

// A timeline of one second: a linear scale from 1 to 2 over the whole of it and a callback at
// 0.6 s; the demo component plays it. Frames are a quarter second, so no check falls on a loop's
// end.
class TimelineSampleTest : public ::testing::Test {
protected:
    TimelineSampleTest()
    {
        object = GameObject::Create("timeline");
        auto anim = object->AddComponent<engine::tween::TweenAnimation>();
        anim->animationType = engine::tween::TweenAnimationType::Scale;
        anim->endValueV3 = {2, 2, 2};
        anim->easeType = "Linear";
        anim->duration = 1;
        anim->autoGenerate = false;
        callback = object->AddComponent<TweenCallback>();
        callback->delay = 0.6f;
        timeline = object->AddComponent<TweenTimeline>();
        demo = GameObject::Create("demo")->AddComponent<TimelineTest>();
        demo->timeline = timeline;
        demo->callback = callback;
    }
    void Tick(int frames)
    {
        for (int i = 0; i < frames; ++i)
            engine.Tick(0.25f);
    }
    float Scale() const { return object->GetTransform().LocalScale().x; }
    int Logged() const
    {
        int n = 0;
        for (const auto& entry : logs.entries)
            n += entry.type == LogType::Log && entry.condition == "Callback triggered!";
        return n;
    }

    gctest::TempDir dir;
    engine::Engine engine {gctest::TestEngineOptions(dir.Path())};
    gctest::LogRecorder logs;
    Ref<GameObject> object;
    Ref<TweenCallback> callback;
    Ref<TweenTimeline> timeline;
    Ref<TimelineTest> demo;
};

TEST_F(TimelineSampleTest, ItLoopsForEverAndLogsEveryCallbackUntilItIsGone)
{
    Tick(1);
    ASSERT_TRUE(timeline->Sequence());
    EXPECT_EQ(timeline->Sequence()->Loops(), -1);
    EXPECT_FLOAT_EQ(Scale(), 1.25f);
    Tick(10);
    // At 0.6, 1.6 and 2.6 s; 2.75 s is three quarters into the third loop.
    EXPECT_EQ(Logged(), 3);
    EXPECT_TRUE(timeline->Sequence()->IsActive());
    EXPECT_FLOAT_EQ(Scale(), 1.75f);

    // The callback keeps firing once the demo is gone; nothing logs for it any more.
    int fired = 0;
    auto counter = callback->onCallback.Connect(engine::Delegate<void()>([&] { ++fired; }));
    engine::Object::DestroyImmediate(demo.Get());
    Tick(4);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(Logged(), 3);
}

TEST_F(TimelineSampleTest, SpacePausesAndResumes)
{
    Tick(2);
    EXPECT_FLOAT_EQ(Scale(), 1.5f);
    Keyboard::Press(Key::Space);
    Tick(3);
    EXPECT_FLOAT_EQ(Scale(), 1.5f);
    EXPECT_FALSE(timeline->Sequence()->IsPlaying());
    Keyboard::Press(Key::Space);
    Tick(1);
    EXPECT_FLOAT_EQ(Scale(), 1.75f);
}

TEST_F(TimelineSampleTest, RRestartsTheSequenceWithItsDelayOncePerPress)
{
    Tick(3);
    EXPECT_FLOAT_EQ(Scale(), 1.75f);
    EXPECT_EQ(Logged(), 1);
    timeline->Sequence()->SetDelay(0.5f);
    // Held for three frames, R restarts once: in its first frame.
    Keyboard::InjectKeyDown(Key::R);
    Tick(1);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    Tick(2);
    EXPECT_FLOAT_EQ(Scale(), 1.25f);
    Keyboard::InjectKeyUp(Key::R);
    // The callback fires again 0.6 s after the delay: between 1 and 1.25 s after the restart.
    Tick(1);
    EXPECT_EQ(Logged(), 1);
    Tick(1);
    EXPECT_EQ(Logged(), 2);
}

TEST_F(TimelineSampleTest, WithoutATimelineItWarnsAndKeysDoNothing)
{
    auto lone = GameObject::Create("lone demo")->AddComponent<TimelineTest>();
    Tick(1);
    EXPECT_TRUE(logs.Contains(LogType::Warning, "TimelineTest on 'lone demo' has no timeline to play."));
    EXPECT_FLOAT_EQ(Scale(), 1.25f);
    // Both keys in one frame: the demo with a timeline restarts it and pauses it at its start.
    Keyboard::Press(Key::R);
    Keyboard::Press(Key::Space);
    Tick(2);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_FALSE(timeline->Sequence()->IsPlaying());
}

} // namespace
} // namespace Kestro::Sample
