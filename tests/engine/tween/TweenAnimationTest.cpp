/*
 * Drives a tween-making component through its public fields and checks the tween it creates. The
 * shared helper sets up a one second linear scale, and the tests then let Start create the tween
 * or ask for it by hand. Ticks are a quarter of a second.
 */
#include "tests/support/LogRecorder.h"
#include "tests/engine/tween/TweenTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenAnimation.h"

namespace engine::tween::testing {
namespace {

class TweenAnimationTest : public TweenTest {
protected:
    // The fields are set before the first tick because Start acts on autoGenerate. From the
    // initial scale of 1 to 3 in 1 s, two ticks give 2.
    Ref<TweenAnimation> MakeScale(bool autoGenerate)
    {
        object = GameObject::Create("animated");
        auto anim = object->AddComponent<TweenAnimation>();
        anim->animationType = TweenAnimationType::Scale;
        anim->endValueV3 = {3, 3, 3};
        anim->duration = 1;
        anim->easeType = "Linear";
        anim->autoGenerate = autoGenerate;
        return anim;
    }
    Vector3 Scale() const { return object->GetTransform().LocalScale(); }

    // Filled by MakeScale, so Scale must not be called before it.
    Ref<GameObject> object;
};

TEST_F(TweenAnimationTest, AutoGenerateMakesAndPlaysItsTweenAtStart)
{
    auto anim = MakeScale(true);
    Tick(1); // Start comes before the animation phase, so the tween advances in this frame already
    ASSERT_TRUE(anim->GetTween());
    Tick(1);
    EXPECT_EQ(Scale(), (Vector3 {2, 2, 2}));
}

TEST_F(TweenAnimationTest, RestartAndCompleteAsAnOwnerUsesThem)
{
    auto anim = MakeScale(false);
    Tick(1);
    EXPECT_FALSE(anim->GetTween()) << "no tween without autoGenerate";
    // With no tween present, a restart creates one and plays it.
    anim->DORestart();
    Tick(2);
    EXPECT_EQ(Scale(), (Vector3 {2, 2, 2}));
    anim->DOComplete();
    EXPECT_EQ(Scale(), (Vector3 {3, 3, 3}));
    EXPECT_FALSE(anim->GetTween()) << "completed and auto-killed";
    anim->DORestart();
    EXPECT_EQ(Scale(), (Vector3 {3, 3, 3})) << "a new tween starts from where the scale is";
}

TEST_F(TweenAnimationTest, CreateTweenReusesAnActiveTweenUnlessToldToRegenerate)
{
    auto anim = MakeScale(false);
    TweenPtr first = anim->CreateTween(false, false);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->IsPlaying());
    // The existing tween comes back although the second argument differs; just a true first
    // argument replaces it and kills the old one.
    EXPECT_EQ(anim->CreateTween(false, true), first);
    TweenPtr second = anim->CreateTween(true, true);
    EXPECT_NE(second, first);
    EXPECT_FALSE(first->IsActive());
}

TEST_F(TweenAnimationTest, TheTweenDiesWithTheComponentAndBadSettingsAreLogged)
{
    gctest::LogRecorder log;
    auto anim = MakeScale(true);
    // An unknown ease causes a warning but does not prevent the tween.
    anim->easeType = "Wobbly";
    Tick(1);
    EXPECT_TRUE(log.Contains(LogType::Warning, "TweenAnimation on animated: unknown ease 'Wobbly'"));
    // Held separately so that its state can still be read once the component is destroyed.
    TweenPtr tween = anim->GetTween();
    ASSERT_TRUE(tween);
    Object::Destroy(anim.Get());
    Tick(1);
    EXPECT_FALSE(tween->IsActive());

    // Left at its default settings, the component has nothing to animate and returns no tween.
    auto none = object->AddComponent<TweenAnimation>();
    EXPECT_FALSE(none->CreateTween());
    EXPECT_TRUE(log.Contains(LogType::Warning, "TweenAnimation on animated: no property to animate"));
}

} // namespace
} // namespace engine::tween::testing
