/*
 * Drives a toast view through its whole life: the text starts low and transparent, rises while
 * fading in, stays, and is hidden 1.5 s after it was shown. The fixture wires a view by hand to
 * one text object and to a setter that logs what is written to it. Each test calls `ShowFlyWord`,
 * lets game time pass, and then looks at the text's position, colour and active state, the logged
 * writes, or the view's current animation sequence.
 */
#include "ScriptsGameCore/Widgets/FlyWordView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScriptsGameCore/Components/ComponentAttributeSetter.h"
#include "WidgetsTestWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/text/UIText.h"
#include "tests/support/LogRecorder.h"

namespace GameCore::testing {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

// The text attribute "text_fly_word": records the entry and variables it is given.
class RecordingTextSetter : public ComponentAttributeSetter<engine::Component> {
public:
    using ComponentAttributeSetter::Set;
    using ComponentAttributeSetter::SetVariable;

    // The list is shared with the fixture, so a test can read the writes after the setter was
    // handed to the view.
    explicit RecordingTextSetter(std::shared_ptr<std::vector<std::string>> writes) : writes_(std::move(writes)) { }

    // A missing value is logged as "<null>" to tell it from an empty string.
    void Set(const std::optional<std::string>& value) override { writes_->push_back(value.value_or("<null>")); }
    void SetVariable(const std::vector<engine::Value>& variables) override
    {
        // Values are joined with colons: 0 and "Saved!" give "vars:0:Saved!".
        std::string text = "vars";
        for (const auto& v : variables)
            text += ":" + v.ToString();
        writes_->push_back(text);
    }

private:
    std::shared_ptr<std::vector<std::string>> writes_;
};

class FlyWordViewTest : public ::testing::Test {
protected:
    // A view with the text at local (0, 200, 0); `withText` false leaves it out of the template.
    Ref<FlyWordView> Make(bool withText = true)
    {
        auto root = GameObject::Create("fly word");
        // Inactive while it is wired, so that the view does not wake before its references are
        // filled in.
        root->SetActive(false);
        auto view = root->AddComponent<FlyWordView>();
        if (withText) {
            auto textObject = GameObject::Create("text", root->GetTransform());
            textObject->GetTransform().SetLocalPosition({0, 200, 0});
            text_ = textObject->AddComponent<engine::text::UIText>();
            // Any colour but white would do; it lets a test see that a toast replaces the colour.
            text_->SetColor({0.2f, 0.4f, 0.6f, 1});
            // The same name goes into both lists: one leads to the text component, the other to
            // the setter that writes its content.
            view->namedComponentRefs.push_back({"text_fly_word", text_});
            view->textAttributes.push_back({"text_fly_word", text_, std::make_shared<RecordingTextSetter>(writes_)});
        }
        root->SetActive(true);
        return view;
    }

    // Needs a view made with its text; after `Make(false)` `text_` is null.
    Vector3 TextPosition() const { return text_->GetTransform().LocalPosition(); }
    bool TextShown() const { return text_->GetGameObject()->ActiveSelf(); }

    WidgetsTestWorld world_;
    Ref<engine::text::UIText> text_;
    std::shared_ptr<std::vector<std::string>> writes_ = std::make_shared<std::vector<std::string>>();
};

TEST_F(FlyWordViewTest, AToastRisesStaysAndVanishes)
{
    auto view = Make();
    view->OnOpen(UIViewBase::OpenArgs());
    EXPECT_FALSE(TextShown()) << "hidden once resolved";

    view->ShowFlyWord("ID_WRONG_INPUT");
    EXPECT_TRUE(TextShown());
    // The rise starts 150 units below the authored height of 200 and ends there.
    EXPECT_EQ(TextPosition(), (Vector3 {0, 50, 0}));
    EXPECT_EQ(text_->GetColor(), (engine::Color {1, 1, 1, 0})) << "white, replacing the authored colour";
    EXPECT_EQ(*writes_, (std::vector<std::string> {"ID_WRONG_INPUT"}));

    // 9 frames: partway through the rise, so both alpha and height lie between their end values.
    world_.Run(0.15f);
    EXPECT_GT(text_->GetColor().a, 0.0f);
    EXPECT_LT(text_->GetColor().a, 1.0f);
    EXPECT_GT(TextPosition().y, 50.0f);
    // 21 frames, 0.35 s in: the rise is over and the authored position is reached exactly.
    world_.Run(0.2f);
    EXPECT_EQ(TextPosition(), (Vector3 {0, 200, 0}));
    EXPECT_FLOAT_EQ(text_->GetColor().a, 1.0f);
    world_.Run(1.1f);
    EXPECT_TRUE(TextShown()) << "1.45 s in";
    world_.Run(0.1f);
    EXPECT_FALSE(TextShown()) << "gone at once after 1.5 s";
    EXPECT_TRUE(view->GetGameObject()->ActiveSelf()) << "the view stays";
}

TEST_F(FlyWordViewTest, LiteralTextGoesThroughTheDynamicEntry)
{
    auto view = Make();
    view->ShowFlyWord("Saved!");
    // Only the upper-case prefix marks a text entry; this one is passed as variable 0 of the
    // dynamic entry, like any literal.
    view->ShowFlyWord("id_lower");
    EXPECT_EQ(*writes_,
        (std::vector<std::string> {"ID_DYNAMIC_TEXT", "vars:0:Saved!", "ID_DYNAMIC_TEXT", "vars:0:id_lower"}));
}

TEST_F(FlyWordViewTest, ASecondToastCutsTheFirstAndStartsAgain)
{
    auto view = Make();
    view->ShowFlyWord("first");
    // Long enough for the first toast to finish rising, short of its end at 1.5 s.
    world_.Run(0.5f);
    EXPECT_EQ(TextPosition(), (Vector3 {0, 200, 0}));
    auto firstSequence = view->CurrentSequence();
    view->ShowFlyWord("second");
    EXPECT_FALSE(firstSequence->IsActive());
    EXPECT_EQ(TextPosition(), (Vector3 {0, 50, 0}));
    EXPECT_FLOAT_EQ(text_->GetColor().a, 0.0f);
    // 1.7 s after the first toast began but only 1.2 s into the second, so a leftover end of the
    // first would have hidden the text by now.
    world_.Run(1.2f);
    EXPECT_TRUE(TextShown()) << "the first toast's end no longer applies";
    world_.Run(0.4f);
    EXPECT_FALSE(TextShown());
}

TEST_F(FlyWordViewTest, WithoutItsTextTheViewWarnsAndShowsNothing)
{
    // Recording starts before the view is made because the first warning comes while it is being
    // set up.
    gctest::LogRecorder log;
    auto view = Make(false);
    view->ShowFlyWord("ID_NETWORK_ERROR");
    view->ShowFlyWord("again");
    world_.Run(2.0f);
    EXPECT_EQ(log.Count(engine::LogType::Warning), 3) << "once when resolving, once per toast";
    EXPECT_EQ(view->CurrentSequence(), nullptr);
}

TEST_F(FlyWordViewTest, DestroyingTheViewMidToastStopsIt)
{
    auto view = Make();
    view->ShowFlyWord("bye");
    world_.Tick(2);
    // Held separately so that its state can still be asked once the view is gone.
    auto sequence = view->CurrentSequence();
    engine::Object::Destroy(view->GetGameObject().Get());
    world_.Run(2.0f);
    // A reference to a destroyed object tests as false.
    EXPECT_FALSE(view);
    EXPECT_FALSE(sequence->IsActive());
}

} // namespace
} // namespace GameCore::testing
