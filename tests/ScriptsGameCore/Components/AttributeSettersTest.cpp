/*
 * Checks the setters that carry attribute values into widgets, and the factories that choose a
 * setter for a component. Most tests build a setter by hand, point it at a component of a fresh
 * object, write values and read the component back. Value kinds that a setter does not handle must
 * leave the component unchanged. The factory tests then confirm which setter a component gets for
 * a text, integer, float or boolean attribute. Number formatting is tested last, since the text
 * setter's output follows the same rules.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ComponentsTestWorld.h"
#include "ScriptsGameCore/Components/AnimatorStateAttributeSetter.h"
#include "ScriptsGameCore/Components/AttributeComponentRef.h"
#include "ScriptsGameCore/Components/ButtonAttributeSetter.h"
#include "ScriptsGameCore/Components/CanvasGroupAttributeSetter.h"
#include "ScriptsGameCore/Components/ImageAttributeSetter.h"
#include "ScriptsGameCore/Components/LegacyAnimationAttributeSetter.h"
#include "ScriptsGameCore/Components/NumberText.h"
#include "ScriptsGameCore/Components/RichTextAttributeSetter.h"
#include "ScriptsGameCore/Components/ScrollbarAttributeSetter.h"
#include "ScriptsGameCore/Components/SliderAttributeSetter.h"
#include "ScriptsGameCore/Components/StateSwitcher.h"
#include "ScriptsGameCore/Components/StateSwitcherAttributeSetter.h"
#include "ScriptsGameCore/Components/StateToggle.h"
#include "ScriptsGameCore/Components/StateToggleAttributeSetter.h"
#include "ScriptsGameCore/Components/TextAttributeSetter.h"
#include "ScriptsGameCore/Components/ToggleAttributeSetter.h"
#include "ScriptsGameCore/Components/TransformAttributeSetter.h"
#include "ScriptsGameCore/Components/TweenAnimationAttributeSetter.h"
#include "engine/animation/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "engine/text/UIText.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/support/LogRecorder.h"

namespace GameCore::testing {
namespace {

using engine::GameObject;
using engine::Ref;

// The list gains an entry for each notification from the base class, so its length tells whether a
// write counted as a change, and its contents tell which states were shown.
class CountingSwitcher : public StateSwitcher {
public:
    std::vector<int> shown;

protected:
    void OnStateChanged() override { shown.push_back(state()); }
};

class RecordingToggle : public StateToggle {
public:
    std::vector<bool> states;
    void SetState(bool isOn) override { states.push_back(isOn); }
};

// The component type is taken from the setter and cannot be deduced from the argument, so callers
// name the setter. Those holding a derived component convert its reference to the base type first.
template<class TSetter> std::shared_ptr<TSetter> SetterFor(Ref<typename TSetter::ComponentType> component)
{
    auto setter = std::make_shared<TSetter>();
    setter->boundComponent = component;
    return setter;
}

// Also returns false for a null setter, so a factory that found nothing fails the expectation
// instead of crashing the test.
template<class T> bool IsA(const std::shared_ptr<IAttributeSetter>& setter)
{
    return dynamic_cast<T*>(setter.get()) != nullptr;
}

class AttributeSettersTest : public ::testing::Test {
protected:
    ComponentsTestWorld world;
    Ref<GameObject> object = GameObject::Create("widgets");
};

TEST_F(AttributeSettersTest, TextSetterShowsEveryKindAsText)
{
    auto text = object->AddComponent<engine::ui::Text>();
    // Held through the interface so that every kind of value can be written, whichever overloads
    // the concrete class declares itself.
    std::shared_ptr<IAttributeSetter> setter = SetterFor<TextAttributeSetter>(text);
    // The rows run in order on one label, so a write that did nothing would leave the previous
    // row's text and fail. The null string, for example, has to clear "hello". Floats print in
    // their shortest form: 0.1f is stored slightly above 0.1 and still shows "0.1".
    const struct {
        const char* name;
        std::function<void()> write;
        std::string shown;
    } cases[] = {
        {"string", [&] { setter->Set("hello"); }, "hello"},
        {"null string", [&] { setter->Set(std::optional<std::string>()); }, ""},
        {"negative integer", [&] { setter->Set(std::int32_t {-42}); }, "-42"},
        {"large integer, no grouping", [&] { setter->Set(std::int32_t {1234567}); }, "1234567"},
        {"float", [&] { setter->Set(1.5f); }, "1.5"},
        {"float shortest", [&] { setter->Set(0.1f); }, "0.1"},
        {"float whole", [&] { setter->Set(3.0f); }, "3"},
        {"float exponent", [&] { setter->Set(1e20f); }, "1E+20"},
        {"float small exponent", [&] { setter->Set(1.5e-7f); }, "1.5E-07"},
        {"true", [&] { setter->Set(true); }, "True"},
        {"false", [&] { setter->Set(false); }, "False"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        row.write();
        EXPECT_EQ(text->GetText(), row.shown);
    }
    // Variables and localized references are not a plain text's business.
    setter->SetVariable("n", std::int32_t {5});
    setter->Set(engine::localization::LocalizedString {"table", "entry"});
    // The last row of the table left "False" on the label; both writes before this check must keep
    // it.
    EXPECT_EQ(text->GetText(), "False");
}

TEST_F(AttributeSettersTest, FloatSettersClampToTheUnitRange)
{
    auto group = object->AddComponent<engine::ui::CanvasGroup>();
    auto slider = object->AddComponent<engine::ui::Slider>();
    // With a range up to 10, an input of 5 would fit the slider. The setter clamps to 0..1 before
    // writing, so the result is 1.
    slider->SetMaxValue(10);
    auto scrollbar = object->AddComponent<engine::ui::Scrollbar>();
    auto groupSetter = SetterFor<CanvasGroupAttributeSetter>(group);
    auto sliderSetter = SetterFor<SliderAttributeSetter>(slider);
    auto barSetter = SetterFor<ScrollbarAttributeSetter>(scrollbar);
    const struct {
        float in, out;
    } cases[] = {{1.5f, 1}, {-0.2f, 0}, {0.25f, 0.25f}, {5, 1}, {0, 0}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.in);
        groupSetter->Set(row.in);
        sliderSetter->Set(row.in);
        barSetter->Set(row.in);
        EXPECT_EQ(group->Alpha(), row.out);
        EXPECT_EQ(slider->Value(), row.out) << "the slider's own range plays no part";
        EXPECT_EQ(scrollbar->Value(), row.out);
    }
    std::shared_ptr<IAttributeSetter> asInterface = sliderSetter;
    // The table ended with 0. If the text or the boolean were converted to a number, the slider
    // would move to 0.5 or 1.
    asInterface->Set("0.5");
    asInterface->Set(std::int32_t {0});
    asInterface->Set(true);
    EXPECT_EQ(slider->Value(), 0) << "a slider takes floats only";
}

// The image's type decides where a float goes: a filled image takes it as its fill amount, any
// other type shown here as its alpha. Either way the value is clamped to 0..1, so 1.7 becomes 1
// and -1 becomes 0.
TEST_F(AttributeSettersTest, ImageTakesFillInFilledModeAndAlphaOtherwise)
{
    auto image = object->AddComponent<engine::ui::Image>();
    image->SetColor({0.2f, 0.4f, 0.6f, 1});
    auto setter = SetterFor<ImageAttributeSetter>(image);
    setter->Set(1.7f);
    EXPECT_EQ(image->GetColor().a, 1);
    setter->Set(0.3f);
    // Only the alpha may change; red, green and blue have to survive the write.
    EXPECT_EQ(image->GetColor(), (engine::Color {0.2f, 0.4f, 0.6f, 0.3f}));
    EXPECT_EQ(image->FillAmount(), 1) << "a simple image keeps its fill";

    image->SetType(engine::ui::ImageType::Filled);
    setter->Set(-1.0f);
    EXPECT_EQ(image->FillAmount(), 0);
    setter->Set(0.75f);
    EXPECT_EQ(image->FillAmount(), 0.75f);
    EXPECT_EQ(image->GetColor().a, 0.3f) << "a filled image keeps its alpha";

    // Had the integer been converted to a float, the fill would drop from 0.75 to 0.
    static_cast<IAttributeSetter&>(*setter).Set(std::int32_t {0});
    EXPECT_EQ(image->FillAmount(), 0.75f) << "an integer reaches no image";
}

// A boolean means something different for each target: a transform's object becomes active or
// inactive, a toggle turns on or off, and a button becomes interactable or not.
TEST_F(AttributeSettersTest, BooleanSettersOfWidgetsAndObjects)
{
    auto child = GameObject::Create("child", object->GetTransform());
    auto transformSetter = SetterFor<TransformAttributeSetter>(Ref<engine::Transform>(&child->GetTransform()));
    transformSetter->Set(false);
    EXPECT_FALSE(child->ActiveSelf());
    transformSetter->Set(true);
    EXPECT_TRUE(child->ActiveSelf());

    auto toggle = object->AddComponent<engine::ui::Toggle>();
    // Counts calls of the toggle's change listeners. Showing a bound value must not look like user
    // input, or a listener that writes back to the data would be triggered by the update itself.
    int notified = 0;
    auto connection = toggle->OnValueChanged().Connect([&](bool) { ++notified; });
    auto toggleSetter = SetterFor<ToggleAttributeSetter>(toggle);
    toggleSetter->Set(false);
    EXPECT_FALSE(toggle->IsOn());
    toggleSetter->Set(true);
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(notified, 0) << "the toggle's listeners are not told";

    auto button = object->AddComponent<engine::ui::Button>();
    auto buttonSetter = SetterFor<ButtonAttributeSetter>(button);
    buttonSetter->Set(false);
    EXPECT_FALSE(button->Interactable());
    buttonSetter->Set(true);
    EXPECT_TRUE(button->Interactable());
}

// A boolean is written as state 1 or 0. The writes 3, 3, true, true, false thus become 3, 3, 1, 1,
// 0, and with the repeats dropped the switcher shows 3, 1, 0.
TEST_F(AttributeSettersTest, StateSwitcherChangesOnlyOnANewState)
{
    auto switcher = object->AddComponent<CountingSwitcher>();
    auto setter = SetterFor<StateSwitcherAttributeSetter>(Ref<StateSwitcher>(switcher.Get()));
    setter->Set(std::int32_t {3});
    setter->Set(std::int32_t {3});
    setter->Set(true);
    setter->Set(true);
    setter->Set(false);
    EXPECT_EQ(switcher->shown, (std::vector<int> {3, 1, 0}));
    switcher->SetState(0);
    EXPECT_EQ(switcher->shown.size(), 3u) << "an equal state written directly does nothing either";
    // The default now equals the current state 0, so a comparison would suppress the call below;
    // the fourth entry shows that there is none.
    switcher->defaultState = 0;
    switcher->OnDefaultStateChanged();
    EXPECT_EQ(switcher->shown.size(), 4u) << "the default is shown again without comparing";
}

// The default is applied on the first tick, and only if the switcher still has no state. A value
// bound before then is kept: the written switcher stays at 2 and never shows its default 5.
TEST_F(AttributeSettersTest, StateSwitcherStartShowsTheDefaultOnlyWhenNothingWasWritten)
{
    auto written = GameObject::Create("written")->AddComponent<CountingSwitcher>();
    auto untouched = GameObject::Create("untouched")->AddComponent<CountingSwitcher>();
    written->defaultState = 5;
    untouched->defaultState = 5;
    EXPECT_EQ(untouched->state(), StateSwitcher::kNoState);
    written->SetState(2);
    world.Tick();
    EXPECT_EQ(written->state(), 2);
    EXPECT_EQ(written->shown, (std::vector<int> {2}));
    EXPECT_EQ(untouched->state(), 5);
    EXPECT_EQ(untouched->shown, (std::vector<int> {5}));
}

// Unlike the state switcher, this setter does not compare with the previous value, so a repeated
// true is passed on again.
TEST_F(AttributeSettersTest, StateToggleGetsEveryWrite)
{
    auto toggle = object->AddComponent<RecordingToggle>();
    auto setter = SetterFor<StateToggleAttributeSetter>(Ref<StateToggle>(toggle.Get()));
    setter->Set(true);
    setter->Set(true);
    setter->Set(false);
    EXPECT_EQ(toggle->states, (std::vector<bool> {true, true, false}));
}

TEST_F(AttributeSettersTest, TweenAnimationRestartsOnTrueAndCompletesOnFalse)
{
    auto anim = object->AddComponent<engine::tween::TweenAnimation>();
    anim->animationType = engine::tween::TweenAnimationType::Scale;
    anim->endValueV3 = {3, 3, 3};
    anim->easeType = "Linear";
    anim->autoGenerate = false;
    auto setter = SetterFor<TweenAnimationAttributeSetter>(anim);
    world.Tick();
    setter->Set(true);
    world.Tick(30);
    // The tween is linear, so the midpoint between a unit scale and the end value 3 is 2. The
    // tolerance allows for the ticks not landing exactly on the middle.
    EXPECT_NEAR(object->GetTransform().LocalScale().x, 2, 0.05f);
    setter->Set(false);
    // False ends the tween by jumping to its end value, not by stopping halfway or returning to
    // the start, hence the exact comparison.
    EXPECT_EQ(object->GetTransform().LocalScale(), (engine::Vector3 {3, 3, 3}));
}

TEST_F(AttributeSettersTest, AnimationSettersPlayStopAndSwitchStates)
{
    // The clip animates nothing; it only gives the players something with a length to play.
    auto clip = std::make_shared<engine::animation::AnimationClip>(
        "clip", std::vector<engine::animation::CurveBinding> {}, 1.0f);
    auto legacy = object->AddComponent<engine::animation::LegacyAnimation>();
    legacy->playAutomatically = false;
    legacy->clip = clip;
    auto legacySetter = SetterFor<LegacyAnimationAttributeSetter>(legacy);
    legacySetter->Set(true);
    EXPECT_TRUE(legacy->IsPlaying());
    legacySetter->Set(false);
    EXPECT_FALSE(legacy->IsPlaying());

    auto animator = GameObject::Create("animated")->AddComponent<engine::animation::Animator>();
    animator->AddState("open", clip);
    auto stateSetter = SetterFor<AnimatorStateAttributeSetter>(animator);
    // Null text leaves the animator disabled, while a state name enables it and plays that state
    // from its beginning.
    stateSetter->Set(std::optional<std::string>());
    EXPECT_FALSE(animator->IsEnabled());
    stateSetter->Set("open");
    EXPECT_TRUE(animator->IsEnabled());
    EXPECT_EQ(animator->CurrentStateName(0), "open");
    ASSERT_TRUE(animator->CurrentState(0));
    EXPECT_EQ(animator->CurrentState(0)->NormalizedTime(), 0);
    stateSetter->Set(std::optional<std::string>());
    // The empty string follows a null write on purpose. Null and empty are different here: only
    // null means that there is nothing to play.
    stateSetter->Set("");
    EXPECT_TRUE(animator->IsEnabled()) << "an empty name still switches the animator on";
}

TEST_F(AttributeSettersTest, SettersOfDestroyedComponentsWriteNowhere)
{
    auto text = object->AddComponent<engine::ui::Text>();
    auto setter = SetterFor<TextAttributeSetter>(text);
    // The setter still refers to the text component. The writes below must notice that it is gone
    // and return quietly, as a binding may outlive its widget.
    engine::Object::DestroyImmediate(text.Get());
    setter->Set("late");
    setter->Set(true);
    EXPECT_FALSE(text);
}

// The choice depends on the attribute kind as well as the component. A rich text component gets
// its own setter for text, float and boolean attributes, and a state switcher is accepted for both
// integers and booleans. Text, image and toggle sit on one object here, so the result must follow
// the component passed in.
TEST_F(AttributeSettersTest, FactoriesPickTheFirstMatchingSetterPerKind)
{
    auto text = object->AddComponent<engine::ui::Text>();
    auto image = object->AddComponent<engine::ui::Image>();
    auto toggle = object->AddComponent<engine::ui::Toggle>();
    auto switcher = GameObject::Create("switcher")->AddComponent<CountingSwitcher>();
    auto stateToggle = GameObject::Create("stateToggle")->AddComponent<RecordingToggle>();
    engine::Component* transform = &object->GetTransform();

    EXPECT_TRUE(IsA<TextAttributeSetter>(TextComponentRef::CreateSetter(*text)));
    auto richText = GameObject::Create("rich")->AddComponent<engine::text::UIText>();
    EXPECT_TRUE(IsA<RichTextAttributeSetter>(TextComponentRef::CreateSetter(*richText)));
    EXPECT_TRUE(IsA<RichTextAttributeSetter>(FloatComponentRef::CreateSetter(*richText)));
    EXPECT_TRUE(IsA<RichTextAttributeSetter>(BooleanComponentRef::CreateSetter(*richText)));
    EXPECT_TRUE(IsA<TextAttributeSetter>(IntegerComponentRef::CreateSetter(*text)));
    EXPECT_TRUE(IsA<StateSwitcherAttributeSetter>(IntegerComponentRef::CreateSetter(*switcher)));
    EXPECT_TRUE(IsA<ImageAttributeSetter>(FloatComponentRef::CreateSetter(*image)));
    EXPECT_TRUE(IsA<TransformAttributeSetter>(BooleanComponentRef::CreateSetter(*transform)));
    EXPECT_TRUE(IsA<ToggleAttributeSetter>(BooleanComponentRef::CreateSetter(*toggle)));
    EXPECT_TRUE(IsA<StateSwitcherAttributeSetter>(BooleanComponentRef::CreateSetter(*switcher)))
        << "a derived class matches its base";
    EXPECT_TRUE(IsA<StateToggleAttributeSetter>(BooleanComponentRef::CreateSetter(*stateToggle)));

    // The factory must also bind the setter to the component; one of the right type without a
    // target would write nowhere.
    auto made = std::dynamic_pointer_cast<ImageAttributeSetter>(FloatComponentRef::CreateSetter(*image));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->boundComponent, image);

    // Validity is the question without creating a setter: whether a component suits an attribute
    // kind at all. A null component suits none.
    const struct {
        const char* name;
        bool valid;
        bool expected;
    } validity[] = {
        {"text on text", TextComponentRef::IsComponentValid(text.Get()), true},
        {"image on text", TextComponentRef::IsComponentValid(image.Get()), false},
        {"switcher on integer", IntegerComponentRef::IsComponentValid(switcher.Get()), true},
        {"toggle on float", FloatComponentRef::IsComponentValid(toggle.Get()), false},
        {"image on boolean", BooleanComponentRef::IsComponentValid(image.Get()), false},
        {"none", BooleanComponentRef::IsComponentValid(nullptr), false},
    };
    for (const auto& row : validity) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.valid, row.expected);
    }
}

// A toggle shows no floats, so the factory returns null and the warning carries the type name,
// which tells whoever set up the attribute what does not fit.
TEST_F(AttributeSettersTest, FactoryWithoutAMatchWarnsWithTheTypeName)
{
    auto toggle = object->AddComponent<engine::ui::Toggle>();
    gctest::LogRecorder log;
    EXPECT_FALSE(FloatComponentRef::CreateSetter(*toggle));
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "No setter found for component type " + toggle->GetTypeName()));
}

TEST(NumberTextTest, UnusualFloats)
{
    EXPECT_EQ(NumberText::FormatFloat(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(NumberText::FormatFloat(-0.5f), "-0.5");
    EXPECT_EQ(NumberText::FormatFloat(123456.7f), "123456.7");
    // Whole numbers of this size keep their plain digits, whereas 1e8 below switches to an
    // exponent of at least two digits. On the small side 0.0001 is still plain and 0.00001 becomes
    // "1E-05".
    EXPECT_EQ(NumberText::FormatFloat(16777216.0f), "16777216");
    EXPECT_EQ(NumberText::FormatFloat(1234567.0f), "1234567");
    EXPECT_EQ(NumberText::FormatFloat(1e8f), "1E+08");
    EXPECT_EQ(NumberText::FormatFloat(0.0001f), "0.0001");
    EXPECT_EQ(NumberText::FormatFloat(0.00001f), "1E-05");
    // The smallest int32 has no positive counterpart in the type, so formatting by negating first
    // would overflow.
    EXPECT_EQ(NumberText::FormatInteger(std::numeric_limits<std::int32_t>::min()), "-2147483648");
    // NaN passes through the clamp and is not turned into either limit.
    EXPECT_TRUE(std::isnan(NumberText::Clamp01(std::nanf(""))));
}

} // namespace
} // namespace GameCore::testing
