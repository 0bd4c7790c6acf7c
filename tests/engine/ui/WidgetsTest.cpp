/*
 * Checks the value rules of the UI widgets without drawing anything: clamping, change
 * notification, text limits, combined alpha and loading from a document. Each test starts its own
 * engine through UiWorld, adds components to plain game objects and reads the state back through
 * getters. Where notifications matter, a callback records them in a local list or counter, so the
 * tests can tell a stored value from an announced one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/ObjectDocument.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine::ui {
namespace {

using gctest::UiWorld;

TEST(WidgetsTest, SliderValuesStayInRange)
{
    UiWorld world;
    auto slider = GameObject::Create("slider")->AddComponent<Slider>();
    std::vector<float> changes;
    // Connected before the maximum changes, so the list also shows that raising the limit
    // announces nothing while the value stays the same.
    auto c = slider->OnValueChanged().Connect([&](float v) { changes.push_back(v); });
    slider->SetMaxValue(10);
    const struct {
        // Inputs outside 0 to 10 are clamped to the nearer end, and NaN, which compares false with
        // both limits, has to become 0.
        float in, out;
    } cases[] = {{5, 5}, {11, 10}, {-1, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {2.5f, 2.5f}};
    for (const auto& row : cases) {
        slider->SetValue(row.in);
        EXPECT_EQ(slider->Value(), row.out) << row.in;
    }
    // Five values were set but four were announced: NaN came out as 0 right after -1 had done so,
    // and an unchanged value does not notify.
    EXPECT_EQ(changes, (std::vector<float> {5, 10, 0, 2.5f}));
    EXPECT_EQ(slider->NormalizedValue(), 0.25f);
    slider->SetWholeNumbers(true);
    // Switching to whole numbers rounds the current value at once; 2.5 goes up to 3, where
    // rounding to even would give 2.
    EXPECT_EQ(slider->Value(), 3);
    slider->SetValueWithoutNotify(7);
    // The fifth entry comes from the rounding to 3; the silent change to 7 adds none.
    EXPECT_EQ(changes.size(), 5u);
    slider->SetMaxValue(5);
    // Lowering the maximum pulls the stored 7 down with it.
    EXPECT_EQ(slider->Value(), 5);
    slider->SetMinValue(5);
    // Minimum and maximum are now both 5, so the range is zero and the result must be 0 instead of
    // a division by zero.
    EXPECT_EQ(slider->NormalizedValue(), 0);
}

TEST(WidgetsTest, ScrollbarImageAndToggleSetters)
{
    UiWorld world;
    auto go = GameObject::Create("widgets");
    auto bar = go->AddComponent<Scrollbar>();
    bar->SetValue(1.5f);
    EXPECT_EQ(bar->Value(), 1);
    bar->SetValueWithoutNotify(-0.2f);
    EXPECT_EQ(bar->Value(), 0);
    bar->SetSize(2);
    EXPECT_EQ(bar->Size(), 1);

    auto image = go->AddComponent<Image>();
    image->SetType(ImageType::Filled);
    image->SetFillAmount(1.7f);
    EXPECT_EQ(image->FillAmount(), 1);
    // A fill amount of NaN must end as a usable number, just as for the slider.
    image->SetFillAmount(std::nanf(""));
    EXPECT_EQ(image->FillAmount(), 0);

    auto toggle = go->AddComponent<Toggle>();
    int notified = 0;
    auto c = toggle->OnValueChanged().Connect([&](bool) { ++notified; });
    // Puts the toggle in a known state first, so that the next call sets the value it already has
    // and must stay quiet.
    toggle->SetIsOnWithoutNotify(false);
    toggle->SetIsOn(false);
    EXPECT_EQ(notified, 0);
    toggle->SetIsOn(true);
    EXPECT_EQ(notified, 1);
}

TEST(WidgetsTest, InputFieldLimitCountsCharactersNotBytes)
{
    UiWorld world;
    auto field = GameObject::Create("field")->AddComponent<InputField>();
    // The accented letter takes two bytes in UTF-8, so this text has five characters in six bytes.
    field->SetText("h\xc3\xa9llo");
    field->SetCharacterLimit(2);
    // The new limit also cuts text already in the field. Two characters are three bytes here; a
    // cut after two bytes would split the accented letter.
    EXPECT_EQ(field->GetText(), "h\xc3\xa9");
    field->SetText("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
    // These characters take three bytes each, so two of them keep six of the nine bytes.
    EXPECT_EQ(field->GetText(), "\xe6\x97\xa5\xe6\x9c\xac");
    // A negative limit means no limit: the eleven characters set next stay whole.
    field->SetCharacterLimit(-3);
    field->SetText("longer text");
    EXPECT_EQ(field->GetText(), "longer text");

    std::vector<std::string> submitted;
    auto c = field->SubmitEvent().Connect([&](const std::string& t) { submitted.push_back(t); });
    // While the field is not interactable, submitting, typing and deleting are ignored, though
    // code can still call SetText.
    field->SetInteractable(false);
    field->Submit();
    field->OnTextInput("!");
    field->OnDeleteBackward();
    EXPECT_TRUE(submitted.empty());
    EXPECT_EQ(field->GetText(), "longer text");

    // Backspace takes a whole character off the end; on an empty field it does nothing.
    field->SetInteractable(true);
    field->SetText("a\xe6\x97\xa5");
    field->OnDeleteBackward();
    EXPECT_EQ(field->GetText(), "a");
    field->OnDeleteBackward();
    field->OnDeleteBackward();
    EXPECT_EQ(field->GetText(), "");
}

TEST(WidgetsTest, AlphaCombinesThroughCanvasGroups)
{
    UiWorld world;
    auto outer = GameObject::Create("outer");
    auto inner = GameObject::Create("inner", outer->GetTransform());
    auto text = inner->AddComponent<Text>();
    text->SetColor({1, 1, 1, 0.5f});
    outer->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    auto innerGroup = inner->AddComponent<CanvasGroup>();
    innerGroup->SetAlpha(0.8f);
    // The text's own alpha is multiplied by both groups: 0.5 * 0.8 * 0.5 = 0.2.
    EXPECT_NEAR(text->EffectiveAlpha(), 0.2f, 1e-6);
    innerGroup->SetIgnoreParentGroups(true);
    // The outer group drops out, but the group on the text's own object still counts: 0.5 * 0.8 =
    // 0.4.
    EXPECT_NEAR(text->EffectiveAlpha(), 0.4f, 1e-6);
    inner->SetActive(false);
    // An inactive object counts as fully transparent, whatever its colour and groups say.
    EXPECT_EQ(text->EffectiveAlpha(), 0);
}

TEST(WidgetsTest, WidgetsCarryTheirFieldsInTemplates)
{
    UiWorld world;
    // Enum fields are stored as numbers, so type 3 has to come back as ImageType::Filled. The
    // ordered JSON type keeps keys as written, with the slider's maxValue ahead of its value.
    nlohmann::ordered_json doc = {{"name", "Panel"},
        {"components",
            {{{"type", "engine.ui.Text"},
                 {"fields",
                     {{"text", "ID_TITLE"}, {"color", {1, 0, 0, 1}}, {"font", "Main"}, {"material", "Outline"}}}},
                {{"type", "engine.ui.Image"}, {"fields", {{"sprite", "bar"}, {"type", 3}, {"fillAmount", 0.25}}}},
                {{"type", "engine.ui.RawImage"}, {"fields", {{"texture", "map"}, {"uvRect", {0, 0, 0.5, 0.5}}}}},
                {{"type", "engine.ui.Slider"}, {"fields", {{"maxValue", 10}, {"value", 4}, {"interactable", false}}}},
                {{"type", "engine.ui.Toggle"}, {"fields", {{"isOn", false}}}},
                {{"type", "engine.ui.CanvasGroup"}, {"fields", {{"alpha", 0.5}, {"blocksRaycasts", false}}}},
                {{"type", "engine.ui.InputField"}, {"fields", {{"characterLimit", 8}}}}}}};
    auto made = ObjectDocument::Instantiate(doc);
    auto text = made->GetComponent<Text>();
    EXPECT_EQ(text->GetText(), "ID_TITLE");
    EXPECT_EQ(text->GetColor(), Color::Red());
    EXPECT_EQ(text->Font(), "Main");
    EXPECT_EQ(text->Material(), "Outline");
    EXPECT_EQ(made->GetComponent<Image>()->Type(), ImageType::Filled);
    EXPECT_EQ(made->GetComponent<Image>()->FillAmount(), 0.25f);
    EXPECT_EQ(made->GetComponent<RawImage>()->Texture(), "map");
    EXPECT_EQ(made->GetComponent<Slider>()->Value(), 4);
    EXPECT_FALSE(made->GetComponent<Slider>()->Interactable());
    EXPECT_FALSE(made->GetComponent<Toggle>()->IsOn());
    EXPECT_FALSE(made->GetComponent<CanvasGroup>()->BlocksRaycasts());
    EXPECT_EQ(made->GetComponent<InputField>()->CharacterLimit(), 8);
}

} // namespace
} // namespace engine::ui
