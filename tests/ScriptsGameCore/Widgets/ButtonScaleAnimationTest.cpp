/*
 * Sends pointer events to a ButtonScaleAnimation and checks which scale it aims for, whether a
 * tween runs and where the object's scale ends up. The target is the scale the object had at
 * creation times pressScale while pressed over it, times enterScale while only hovered, and times
 * 1 otherwise. The fixture calls the widget's handlers directly and moves time by hand; the tween
 * lasts 0.1 s, so running 0.2 s always completes it. The final test leaves the fixture and goes
 * through a real event system and canvas.
 */
#include "ScriptsGameCore/Widgets/ButtonScaleAnimation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetsTestWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace GameCore::testing {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

enum class Pointer { Down, Up, Enter, Exit };

class ButtonScaleAnimationTest : public ::testing::Test {
protected:
    // A button object of `scale` with the widget; `withButton` false leaves the button out.
    Ref<ButtonScaleAnimation> Make(Vector3 scale, float press, float enter, bool withButton = true)
    {
        object_ = GameObject::Create("button");
        // Inactive during the setup, so that by the time the widget becomes active the scale, the
        // button and both factors are in place.
        object_->SetActive(false);
        object_->GetTransform().SetLocalScale(scale);
        if (withButton)
            button_ = object_->AddComponent<engine::ui::Button>();
        auto widget = object_->AddComponent<ButtonScaleAnimation>();
        widget->pressScale = press;
        widget->enterScale = enter;
        object_->SetActive(true);
        return widget;
    }

    // Passes default event data straight to the handler, so no hit testing or event system takes
    // part.
    static void Send(ButtonScaleAnimation& widget, Pointer pointer)
    {
        engine::ui::PointerEventData data;
        switch (pointer) {
        case Pointer::Down: widget.OnPointerDown(data); break;
        case Pointer::Up: widget.OnPointerUp(data); break;
        case Pointer::Enter: widget.OnPointerEnter(data); break;
        case Pointer::Exit: widget.OnPointerExit(data); break;
        }
    }

    float ScaleX() const { return object_->GetTransform().LocalScale().x; }

    WidgetsTestWorld world_;
    Ref<GameObject> object_;
    // The button of the latest Make that added one; a call without a button leaves the earlier one
    // here, while object_ is replaced each time.
    Ref<engine::ui::Button> button_;
};

TEST_F(ButtonScaleAnimationTest, PointerSequenceTweensToEachTarget)
{
    struct Step {
        Pointer pointer;
        float target;
        bool starts; // a new tween runs
    };
    // Each row continues from the state the rows before it left. Up gives 1.1 while the pointer is
    // still over the button but 1.0 after an exit. In the last row the target is 1.0 already, so
    // no tween starts.
    const Step steps[] = {
        {Pointer::Enter, 1.1f, true},
        {Pointer::Down, 0.9f, true},
        {Pointer::Up, 1.1f, true},      // still over it
        {Pointer::Exit, 1.0f, true},
        {Pointer::Enter, 1.1f, true},
        {Pointer::Down, 0.9f, true},
        {Pointer::Exit, 1.0f, true},    // also while pressed
        {Pointer::Up, 1.0f, false},     // not over it: asks for 1.0 again
    };
    auto widget = Make({1, 1, 1}, 0.9f, 1.1f);
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        Send(*widget, step.pointer);
        EXPECT_FLOAT_EQ(widget->TargetScale(), step.target);
        // Checked before time moves, so it shows whether this very event started a tween.
        EXPECT_EQ(widget->IsScaling(), step.starts);
        world_.Run(0.2f);
        EXPECT_FLOAT_EQ(ScaleX(), step.target);
        EXPECT_FALSE(widget->IsScaling()) << "cleared when the tween completes";
    }
}

TEST_F(ButtonScaleAnimationTest, TweenRunsOnUnscaledTimeAndAnewTargetInterruptsIt)
{
    // The wide range from 1 to 2 leaves room for the strict comparisons in the middle of the
    // tween.
    auto widget = Make({1, 1, 1}, 0.5f, 2.0f);
    engine::Time::SetTimeScale(0);
    Send(*widget, Pointer::Enter);
    world_.Tick(3); // 0.05 s of 0.1
    EXPECT_GT(ScaleX(), 1.0f);
    EXPECT_LT(ScaleX(), 2.0f);
    Send(*widget, Pointer::Exit);
    // Read after the exit event but before any tick. A tween restarting from the old target of 2
    // would still be above this value one tick later.
    const float from = ScaleX();
    world_.Tick(1);
    EXPECT_LT(ScaleX(), from) << "the new tween starts from where the old one stopped";
    world_.Run(0.2f);
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
}

TEST_F(ButtonScaleAnimationTest, NonInteractableOrMissingButtonTakesNoPointer)
{
    auto widget = Make({1, 1, 1}, 0.9f, 1.1f);
    button_->SetInteractable(false);
    Send(*widget, Pointer::Enter);
    Send(*widget, Pointer::Down);
    EXPECT_FALSE(widget->IsEntered());
    EXPECT_FALSE(widget->IsPressed());
    EXPECT_FALSE(widget->IsScaling());
    button_->SetInteractable(true);
    EXPECT_FALSE(widget->IsEntered()) << "an enter while not interactable is not remembered";
    // A release without a recorded press changes nothing, and the target stays at 1.
    Send(*widget, Pointer::Up);
    EXPECT_FLOAT_EQ(widget->TargetScale(), 1.0f);

    // A second object, this time without a button; the widget then ignores the pointer just as
    // with a non-interactable one.
    auto bare = Make({1, 1, 1}, 0.9f, 1.1f, false);
    Send(*bare, Pointer::Enter);
    EXPECT_FALSE(bare->IsEntered());
    EXPECT_FALSE(bare->IsScaling());
}

TEST_F(ButtonScaleAnimationTest, CreationScaleIsTheBaseAndBecomesUniform)
{
    // With both factors at 1 the wanted scale is 2 × 1 = 2, which the object already has. The
    // target still starts at 1, so the first event counts as a change.
    auto widget = Make({2, 2, 2}, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(widget->TargetScale(), 1.0f) << "reset to 1 while the scale is 2";
    Send(*widget, Pointer::Enter);
    EXPECT_FLOAT_EQ(widget->TargetScale(), 2.0f);
    EXPECT_TRUE(widget->IsScaling()) << "2 differs from 1, so a tween from 2 to 2 runs";
    world_.Run(0.2f);
    EXPECT_EQ(object_->GetTransform().LocalScale(), (Vector3 {2, 2, 2}));

    // The base is taken from x alone: 2 × 1.5 = 3 is written to all three axes, and the original y
    // of 1 is lost while the tween is in effect.
    auto skewed = Make({2, 1, 3}, 1.0f, 1.5f);
    Send(*skewed, Pointer::Enter);
    world_.Run(0.2f);
    EXPECT_EQ(object_->GetTransform().LocalScale(), (Vector3 {3, 3, 3}));
}

TEST_F(ButtonScaleAnimationTest, DisableStopsTheTweenAndRestoresTheScale)
{
    // The tween writes uniform scales, so getting y = 2 back shows that the whole original vector
    // is restored and not only its x.
    auto widget = Make({1, 2, 1}, 0.9f, 1.5f);
    Send(*widget, Pointer::Enter);
    Send(*widget, Pointer::Down);
    world_.Tick(2);
    widget->SetEnabled(false);
    EXPECT_FALSE(widget->IsScaling());
    EXPECT_EQ(object_->GetTransform().LocalScale(), (Vector3 {1, 2, 1}));
    world_.Run(0.2f);
    EXPECT_EQ(object_->GetTransform().LocalScale(), (Vector3 {1, 2, 1})) << "the killed tween writes nothing";

    // Enabling again starts from a neutral state; the earlier enter and press are forgotten,
    // although no exit or release was sent.
    widget->SetEnabled(true);
    EXPECT_FALSE(widget->IsPressed());
    EXPECT_FALSE(widget->IsEntered());
    EXPECT_FLOAT_EQ(widget->TargetScale(), 1.0f);
}

TEST_F(ButtonScaleAnimationTest, DestroyingTheObjectMidTweenIsSafe)
{
    auto widget = Make({1, 1, 1}, 0.9f, 1.5f);
    Send(*widget, Pointer::Enter);
    world_.Tick(1);
    engine::Object::Destroy(object_.Get());
    // Longer than what is left of the tween, so it would reach its end while the object is already
    // gone.
    world_.Run(0.2f);
    EXPECT_FALSE(widget);
}

TEST(ButtonScaleAnimationPointerTest, TheEventSystemDrivesIt)
{
    gctest::UiWorld world("1920x1080");
    auto canvas = gctest::UiWorld::MakeCanvas("canvas");
    auto events = GameObject::Create("events")->AddComponent<engine::ui::EventSystem>();
    auto rect = gctest::UiWorld::MakeRect("button", canvas, {0, 0}, {0, 0}, {200, 100});
    rect->SetAnchoredPosition({500, 500});
    auto object = rect->GetGameObject();
    // The same order as in Make: inactive first, components and factors next, activation last.
    object->SetActive(false);
    object->AddComponent<engine::ui::Image>();
    object->AddComponent<engine::ui::Button>();
    auto widget = object->AddComponent<ButtonScaleAnimation>();
    widget->pressScale = 0.9f;
    widget->enterScale = 1.1f;
    object->SetActive(true);
    world.Tick();

    events->PointerMove({500, 500});
    EXPECT_TRUE(widget->IsEntered());
    events->PointerDown({500, 500});
    EXPECT_TRUE(widget->IsPressed());
    EXPECT_FLOAT_EQ(widget->TargetScale(), 0.9f);
    // The release comes while the pointer is still over the button, so the target goes back to the
    // hover scale first; only the move to (1500, 900), far outside the 200 by 100 rectangle,
    // brings it to 1.
    events->PointerUp({500, 500});
    events->PointerMove({1500, 900});
    EXPECT_FALSE(widget->IsEntered());
    // Enough ticks for the tween back to 1 to finish.
    world.Tick(12);
    EXPECT_FLOAT_EQ(object->GetTransform().LocalScale().x, 1.0f);
}

} // namespace
} // namespace GameCore::testing
