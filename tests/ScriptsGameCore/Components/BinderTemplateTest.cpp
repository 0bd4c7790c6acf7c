/*
 * Loads a view template from JSON and checks that its binder drives the components it names.
 * ViewDocument builds the object tree and the binder's fields, with the title's setter left to the
 * caller, so one test passes a good setter and the other passes faulty ones. The first test
 * follows a value from a bound lambda through UpdateBinder into a component of an instantiated
 * copy, then destroys the copy and looks at the template again. The second reads faulty templates
 * and checks both the logged error and what still loads.
 */
#include <gtest/gtest.h>

#include <string>

#include "ComponentsTestWorld.h"
#include "ScriptsGameCore/Components/AttributeBinderComponent.h"
#include "ScriptsGameCore/Components/RichTextAttributeSetter.h"
#include "ScriptsGameCore/Components/TextAttributeSetter.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectDocument.h"
#include "engine/core/TypeName.h"
#include "engine/text/UIText.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "tests/support/LogRecorder.h"

namespace GameCore::testing {
namespace {

using Json = nlohmann::ordered_json;

// A view template as content delivers it: the view (id 2) with a title, a rich-text score, a fading
// group and an OK button under it.
Json ViewDocument(const Json& textSetter)
{
    // The ids tie the document together: a componentRef or boundComponent of 11 below means the
    // component with id 11 under Title. The child types are blank here because they come from
    // TypeName.
    Json doc = Json::parse(R"({"id": 1, "name": "View",
        "components": [{"type": "GameCore.AttributeBinderComponent", "id": 2}],
        "children": [
            {"id": 10, "name": "Title", "components": [{"type": "", "id": 11}]},
            {"id": 20, "name": "Score", "components": [{"type": "", "id": 21}]},
            {"id": 30, "name": "Body", "components": [{"type": "", "id": 31}]},
            {"id": 40, "name": "Ok", "components": [{"type": "", "id": 41}]}]})");
    // These indexes follow the order of the children above, so reordering the tree means changing
    // them too.
    doc["children"][0]["components"][0]["type"] = engine::TypeName<engine::ui::Text>();
    doc["children"][1]["components"][0]["type"] = engine::TypeName<engine::text::UIText>();
    doc["children"][2]["components"][0]["type"] = engine::TypeName<engine::ui::CanvasGroup>();
    doc["children"][3]["components"][0]["type"] = engine::TypeName<engine::ui::Button>();
    Json fields;
    fields["textAttributes"] = Json::array({{{"name", "title"}, {"componentRef", 11}, {"setter", textSetter}}});
    fields["integerAttributes"] = Json::array({{{"name", "score"}, {"componentRef", 21},
        {"setter", {{"type", "GameCore.RichTextAttributeSetter"}, {"fields", {{"boundComponent", 21}}}}}}});
    fields["floatAttributes"] = Json::array({{{"name", "fade"}, {"componentRef", 31},
        {"setter", {{"type", "GameCore.CanvasGroupAttributeSetter"}, {"fields", {{"boundComponent", 31}}}}}}});
    fields["namedComponentRefs"] = Json::array({{{"name", "ok"}, {"componentRef", 41}}});
    // The fields go to the binder on the root object, which is the component with id 2.
    doc["components"][0]["fields"] = fields;
    return doc;
}

Json TitleSetter() { return {{"type", "GameCore.TextAttributeSetter"}, {"fields", {{"boundComponent", 11}}}}; }

TEST(BinderTemplateTest, AnInstantiatedTemplateShowsBoundValuesAndClicks)
{
    ComponentsTestWorld world;
    engine::text::RegisterTextTypes();
    auto tmpl = engine::ObjectDocument::ReadTemplate(ViewDocument(TitleSetter()));
    // Instantiating the binder component brings its whole object tree along, as the four children
    // read below show.
    auto view = engine::Instantiate(*tmpl->GetComponent<AttributeBinderComponent>());
    ASSERT_TRUE(view);
    auto& root = view->GetTransform();
    auto title = root.GetChild(0)->GetComponent<engine::ui::Text>();
    auto score = root.GetChild(1)->GetComponent<engine::text::UIText>();
    auto body = root.GetChild(2)->GetComponent<engine::ui::CanvasGroup>();
    auto ok = root.GetChild(3)->GetComponent<engine::ui::Button>();
    auto copiedSetter = std::dynamic_pointer_cast<TextAttributeSetter>(view->textAttributes[0].setter);
    ASSERT_TRUE(copiedSetter);
    // Both the template and the copy have a Title text, so this tells a remapped reference from
    // one still pointing into the template.
    EXPECT_EQ(copiedSetter->boundComponent, title) << "the copy's setter writes to the copy's text";

    view->NewBinder();
    int points = 10;
    float fade = 0.5f;
    int clicks = 0;
    view->Bind("title", [] { return std::string("Results"); });
    // The lambdas capture these locals by reference, so the locals must outlive the last
    // UpdateBinder call.
    view->Bind("score", [&] { return points; });
    view->Bind("fade", [&] { return fade; });
    EXPECT_EQ(view->BindButton("ok", [&] { ++clicks; }), ok);
    // Points go 15, 20, 25 and fade goes 1.0, 1.5, 2.0. The score text must show the last value,
    // while the alpha is expected to stop at 1 although 2.0 was bound.
    for (int frame = 0; frame < 3; ++frame) {
        points += 5;
        fade += 0.5f;
        world.Tick();
        view->UpdateBinder();
    }
    EXPECT_EQ(title->GetText(), "Results");
    EXPECT_EQ(score->GetText(), "25");
    EXPECT_EQ(body->Alpha(), 1);
    ok->OnClick().Invoke();
    EXPECT_EQ(clicks, 1);

    // The handle to the button compares equal to null only after the tick that follows Destroy.
    engine::Object::Destroy(view->GetGameObject().Get());
    world.Tick();
    EXPECT_EQ(ok, nullptr);
    auto kept = std::dynamic_pointer_cast<TextAttributeSetter>(
        tmpl->GetComponent<AttributeBinderComponent>()->textAttributes[0].setter);
    ASSERT_TRUE(kept) << "the template keeps its own setter";
    // copiedSetter is still held here, so its address cannot have been reused and the comparison
    // is meaningful.
    EXPECT_NE(kept, copiedSetter);
    EXPECT_TRUE(kept->boundComponent);
}

// Each row swaps in one faulty title setter; the score entry stays valid and shows that one bad
// record does not stop the load.
TEST(BinderTemplateTest, BadSetterRecordsAreReportedAndTheRestLoads)
{
    ComponentsTestWorld world;
    engine::text::RegisterTextTypes();
    const struct {
        const char* name;
        Json setter;
        const char* error;
        // A setter whose component is of the wrong kind loads unbound: it writes nowhere.
        bool setterLoads;
    } rows[] = {
        {"unknown setter", {{"type", "GameCore.NoSuchSetter"}},
            "no record type is registered as 'GameCore.NoSuchSetter'", false},
        {"a record that is no setter", {{"type", "GameCore.NamedComponentRef"}}, "GameCore.NamedComponentRef", false},
        {"a component of the wrong kind",
            {{"type", "GameCore.TextAttributeSetter"}, {"fields", {{"boundComponent", 31}}}}, "textAttributes[0]",
            true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The recorder is made anew for each row and before ReadTemplate, so the errors found
        // belong to that row's load.
        gctest::LogRecorder log;
        auto tmpl = engine::ObjectDocument::ReadTemplate(ViewDocument(row.setter));
        auto view = tmpl->GetComponent<AttributeBinderComponent>();
        ASSERT_TRUE(view);
        bool named = false;
        // One error containing the expected fragment is enough; other errors in the log do not
        // fail the row.
        for (const auto& entry : log.OfType(engine::LogType::Error))
            named = named || entry.condition.find(row.error) != std::string::npos;
        EXPECT_TRUE(named) << (log.entries.empty() ? std::string("no message") : log.entries.front().condition);
        ASSERT_EQ(view->textAttributes.size(), 1u);
        EXPECT_EQ(view->textAttributes[0].isValid(), row.setterLoads);
        // The cast succeeds only for the row whose setter loads. Its id 31 is the CanvasGroup,
        // which a text setter cannot hold, so boundComponent stays empty.
        if (auto setter = std::dynamic_pointer_cast<TextAttributeSetter>(view->textAttributes[0].setter)) {
            EXPECT_FALSE(setter->boundComponent);
        }
        ASSERT_EQ(view->integerAttributes.size(), 1u);
        EXPECT_TRUE(view->integerAttributes[0].isValid()) << "the other entries load";
    }
}

} // namespace
} // namespace GameCore::testing
