/*
 * Plays clips on a small object tree in a running engine and checks the values that reach
 * transforms and component fields. The fixture builds a root called view with a child Panel; a
 * test adds a player, legacy animation or animator to the root, starts a clip and advances frames
 * with Tick. Clips find their targets by path, component type and property name, so the name Panel
 * must match in the fixture and the curve bindings. A frame lasts 0.25 s by default, so expected
 * values are simple fractions of the clip length.
 */
#include <gtest/gtest.h>

#include "engine/animation/AnimationPlayer.h"
#include "engine/animation/Animator.h"
#include "engine/animation/LegacyAnimation.h"
#include "engine/async/CancellationTokenSource.h"
#include "engine/async/FireAndForget.h"
#include "engine/async/OperationCanceledError.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace test_animation {

// A component whose serialized fields a clip animates without any registration.
class Fader : public engine::Behaviour {
public:
    float alpha = 1;
    engine::Color tint = engine::Color::White();
    // A string cannot be driven by a float curve. The field is registered so that a clip naming it
    // is refused for its type and not as missing.
    std::string label;
    static void RegisterFields(engine::FieldTable<Fader>& t)
    {
        t.Field("alpha", &Fader::alpha);
        t.Field("tint", &Fader::tint);
        t.Field("label", &Fader::label);
    }
};

} // namespace test_animation

GC_REGISTER_COMPONENT(test_animation::Fader)

namespace engine::animation {
namespace {

using test_animation::Fader;

// Builds a single linear curve on Panel's x scale, from 0 to length seconds. Equal from and to
// give a constant pose, which the fade test uses so that only the blend changes the value.
std::shared_ptr<AnimationClip> ScaleClip(float from, float to, float length, bool loop = false)
{
    return std::make_shared<AnimationClip>("scale",
        std::vector<CurveBinding> {{"Panel", "engine.Transform", "localScale.x", AnimationCurve({{0, from}, {length, to}})}},
        length, loop);
}

class AnimationPlayerTest : public ::testing::Test {
protected:
    AnimationPlayerTest()
    {
        root = GameObject::Create("view");
        panel = GameObject::Create("Panel", root->GetTransform());
    }
    void Tick(int frames, float dt = 0.25f)
    {
        for (int i = 0; i < frames; ++i)
            engine.Tick(dt);
    }
    float ScaleX() const { return panel->GetTransform().LocalScale().x; }

    gctest::TempDir dir;
    // Members are built in this order and destroyed in reverse: the options need the folder's
    // path, and the objects are created in the constructor body, once the engine exists.
    Engine engine {gctest::TestEngineOptions(dir.Path())};
    Ref<GameObject> root;
    Ref<GameObject> panel;
};

TEST_F(AnimationPlayerTest, PlaysAClipOnTheObjectsBelowItsRoot)
{
    auto player = root->AddComponent<AnimationPlayer>();
    auto state = player->Play(ScaleClip(0, 1, 1), 0);
    player->Evaluate();
    EXPECT_FLOAT_EQ(ScaleX(), 0) << "Evaluate writes the first pose at once";
    Tick(2);
    EXPECT_FLOAT_EQ(ScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(state->NormalizedTime(), 0.5f);
    EXPECT_FALSE(state->IsFinished());
    // Five frames make 1.25 s, past the 1 s clip, so the pose holds the last key.
    Tick(3);
    EXPECT_FLOAT_EQ(ScaleX(), 1);
    EXPECT_TRUE(state->IsFinished());
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(AnimationPlayerTest, UpdateModeChoosesTheClock)
{
    auto player = root->AddComponent<AnimationPlayer>();
    Time::SetTimeScale(0);
    player->Play(ScaleClip(0, 1, 1), 0);
    Tick(2);
    EXPECT_FLOAT_EQ(ScaleX(), 0) << "game time stands still";
    // The two frames at time scale 0 are not caught up after the switch: only the next two count,
    // 0.5 s of 1 s.
    player->SetUpdateMode(UpdateMode::UnscaledTime);
    Tick(2);
    EXPECT_FLOAT_EQ(ScaleX(), 0.5f);
}

TEST_F(AnimationPlayerTest, AFadeBlendsFromThePoseFoundAtTheStart)
{
    auto player = root->AddComponent<AnimationPlayer>();
    panel->GetTransform().SetLocalScale({2, 2, 2});
    player->Play(ScaleClip(1, 1, 2), 0.5f);
    Tick(1);
    EXPECT_FLOAT_EQ(ScaleX(), 1.5f) << "half way through the fade from 2 to the clip's 1";
    Tick(1);
    EXPECT_FLOAT_EQ(ScaleX(), 1);
    // The fade is a fraction of the clip's length here, 0.5 of 2 s. Two frames are half of it, so
    // the scale is half way from 1 to 3; read as seconds, the fade would be over and give 3.
    player->Play(ScaleClip(3, 3, 2), 0.5f, FadeMode::NormalizedSpeed); // a fade of 1 s
    Tick(2);
    EXPECT_FLOAT_EQ(ScaleX(), 2);
}

TEST_F(AnimationPlayerTest, SetNormalizedTimeAndLooping)
{
    auto player = root->AddComponent<AnimationPlayer>();
    auto state = player->Play(ScaleClip(0, 1, 1, true), 0);
    state->SetNormalizedTime(1);
    player->Evaluate();
    EXPECT_FLOAT_EQ(ScaleX(), 1) << "the end pose at once";
    // From normalized time 1, two frames add 0.5 and reach 1.5, which wraps to 0.5.
    Tick(2);
    EXPECT_FLOAT_EQ(ScaleX(), 0.5f) << "a looping clip wraps to its start";
    EXPECT_FALSE(state->IsFinished());
}

// State and token are taken by value so that the coroutine frame keeps them while suspended. The
// counters are references, so the caller's variables must live until the wait has ended.
Task<void> Wait(AnimationStatePtr state, CancellationToken token, int& ended, int& canceled)
{
    try {
        co_await AnimationPlayer::WaitForFinish(state, token);
        ++ended;
    } catch (const OperationCanceledError&) {
        ++canceled;
    }
}

TEST_F(AnimationPlayerTest, WaitingForTheEndOfAStateOrItsCancellation)
{
    auto player = root->AddComponent<AnimationPlayer>();
    int ended = 0, canceled = 0;
    auto first = player->Play(ScaleClip(0, 1, 1), 0);
    FireAndForget(Wait(first, {}, ended, canceled));
    Tick(2);
    EXPECT_EQ(ended, 0);
    Tick(4);
    EXPECT_EQ(ended, 1);

    auto second = player->Play(ScaleClip(0, 1, 1), 0);
    FireAndForget(Wait(second, {}, ended, canceled));
    player->Play(ScaleClip(0, 1, 5), 0);
    Tick(2);
    EXPECT_EQ(ended, 2) << "a replaced state counts as finished";

    // The current state is the 5 s clip at 0.5 s, so only the cancellation can end this wait
    // within two frames.
    CancellationTokenSource source;
    FireAndForget(Wait(player->CurrentState(), source.Token(), ended, canceled));
    source.Cancel();
    Tick(2);
    EXPECT_EQ(canceled, 1);
}

TEST_F(AnimationPlayerTest, MissingTargetsAreReportedOnceAndDestroyedOnesAreNeverWritten)
{
    gctest::LogRecorder log;
    auto player = root->AddComponent<AnimationPlayer>();
    // The first three bindings fail for different reasons: path, component and property. Each
    // gives its own warning during Play, and the fourth still animates, reaching 2 of 4 after 0.5
    // s.
    auto clip = std::make_shared<AnimationClip>("mixed",
        std::vector<CurveBinding> {{"Nowhere", "engine.Transform", "localScale.x", AnimationCurve({{0, 1}})},
            {"Panel", "test_animation.Fader", "alpha", AnimationCurve({{0, 1}})},
            {"Panel", "engine.Transform", "size.q", AnimationCurve({{0, 1}})},
            {"Panel", "engine.Transform", "localPosition.y", AnimationCurve({{0, 0}, {1, 4}})}});
    player->Play(clip, 0);
    EXPECT_TRUE(log.Contains(LogType::Warning, "Animation clip 'mixed' on view: no object at 'Nowhere' under view"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Animation clip 'mixed' on view: no test_animation.Fader on Panel"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Animation clip 'mixed' on view: no property 'size.q' on engine.Transform"));
    Tick(2);
    EXPECT_FLOAT_EQ(panel->GetTransform().LocalPosition().y, 2);
    // The curve runs to 1 s and stands at 0.5 s, so the player still has values to write when its
    // target goes.
    Object::DestroyImmediate(panel.Get());
    Tick(2); // the bound transform is gone: nothing is written, nothing crashes
    Object::DestroyImmediate(player.Get());
    Tick(2);
    EXPECT_EQ(log.Count(LogType::Exception), 0);
}

TEST_F(AnimationPlayerTest, SerializedFieldsAnimateWithoutRegistration)
{
    auto fader = panel->AddComponent<Fader>();
    auto player = root->AddComponent<AnimationPlayer>();
    auto clip = std::make_shared<AnimationClip>("fade",
        std::vector<CurveBinding> {{"Panel", "test_animation.Fader", "alpha", AnimationCurve({{0, 0}, {1, 1}})},
            {"Panel", "test_animation.Fader", "tint.g", AnimationCurve({{0, 1}, {1, 0}})}});
    player->Play(clip, 0);
    Tick(1);
    EXPECT_FLOAT_EQ(fader->alpha, 0.25f);
    EXPECT_FLOAT_EQ(fader->tint.g, 0.75f);
    EXPECT_FLOAT_EQ(fader->tint.r, 1) << "the other elements stay";

    gctest::LogRecorder log;
    player->Play(std::make_shared<AnimationClip>("bad",
                     std::vector<CurveBinding> {{"Panel", "test_animation.Fader", "label", AnimationCurve({{0, 0}})}}),
        0);
    EXPECT_TRUE(log.Contains(
        LogType::Warning, "Animation clip 'bad' on view: 'label' is not a float property of test_animation.Fader"));
}

TEST_F(AnimationPlayerTest, LegacyAnimationPlaysItsDefaultClipAndStopKeepsThePose)
{
    auto anim = root->AddComponent<LegacyAnimation>();
    anim->clip = ScaleClip(0, 1, 1);
    Tick(1); // Start plays it; the animation phase of that frame advances it
    EXPECT_FLOAT_EQ(ScaleX(), 0.25f);
    anim->Stop();
    Tick(2);
    EXPECT_FLOAT_EQ(ScaleX(), 0.25f);
    // Play starts over from 0 and writes that pose at once, with no frame in between.
    EXPECT_TRUE(anim->Play());
    EXPECT_FLOAT_EQ(ScaleX(), 0);
    anim->clip = nullptr;
    EXPECT_FALSE(anim->Play());
}

TEST_F(AnimationPlayerTest, AnimatorPlaysANamedStateOnALayerFromANormalisedTime)
{
    gctest::LogRecorder log;
    auto animator = root->AddComponent<Animator>();
    animator->AddState("Open", ScaleClip(0, 1, 1));
    // Layer -1 ends up on layer 0, as the state name read from there shows. The pose at half the
    // clip is written within the call, before any frame.
    animator->Play("Open", -1, 0.5f);
    EXPECT_FLOAT_EQ(ScaleX(), 0.5f);
    EXPECT_EQ(animator->CurrentStateName(0), "Open");
    animator->Play("Missing", 0, 0);
    EXPECT_TRUE(log.Contains(LogType::Warning, "Animator on view: no state 'Missing'"));
    EXPECT_EQ(animator->CurrentStateName(0), "Open");
    animator->SetEnabled(false);
    Tick(2);
    EXPECT_FLOAT_EQ(ScaleX(), 0.5f) << "a disabled animator stands still";
    // The state goes on from where it stood: 0.5 plus one frame of 0.25 gives 0.75.
    animator->SetEnabled(true);
    Tick(1);
    EXPECT_FLOAT_EQ(ScaleX(), 0.75f);
}

} // namespace
} // namespace engine::animation
