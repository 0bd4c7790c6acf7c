// A template's button click and input change calling named methods of a component.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/ObjectDocument.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiComponentTypes.h"

namespace uitest {

// Keeps the calls in the order they arrive, with the argument folded into the text, so one
// comparison checks which method ran, when, and with what.
class Form : public engine::Behaviour {
public:
    std::vector<std::string> calls;
    void Send() { calls.push_back("Send"); }
    void SetName(const std::string& name) { calls.push_back("SetName " + name); }
    // The authored events find their methods through this table: the "method" strings in the
    // template have to match the names given here.
    static void RegisterMethods(engine::MethodTable<Form>& t)
    {
        t.Method("Send", &Form::Send).Method("SetName", &Form::SetName);
    }
};

} // namespace uitest

GC_REGISTER_COMPONENT(uitest::Form)

namespace engine::ui {
namespace {

TEST(AuthoredEvents, AClickAndATextChangeCallTheBoundMethodsOfTheCopy)
{
    gctest::UiWorld world;
    RegisterUiComponentTypes();
    // The click targets id 2, the Form component itself, while the text change targets id 1, the
    // object that carries it. Both ways of naming a target have to end at the same Form.
    auto tmpl = ObjectDocument::ReadTemplate(nlohmann::ordered_json::parse(R"({"id": 1, "name": "Form",
        "components": [{"type": "uitest.Form", "id": 2}],
        "children": [
          {"id": 3, "name": "Send", "components": [{"type": "engine.ui.Button", "fields": {"onClick": [{"target": 2, "method": "Send"}]}}]},
          {"id": 4, "name": "Name", "components": [{"type": "engine.ui.InputField", "fields": {"onValueChanged": [{"target": 1, "method": "SetName"}]}}]}]})"));
    auto copy = Instantiate(*tmpl);
    auto form = copy->GetComponent<uitest::Form>();
    auto button = copy->GetTransform().GetChild(0)->GetGameObject()->GetComponent<Button>();
    auto input = copy->GetTransform().GetChild(1)->GetGameObject()->GetComponent<InputField>();
    int codeHandlers = 0;
    auto connection = button->OnClick().Connect([&] { ++codeHandlers; });
    button->OnSubmit();
    input->SetText("Ada");
    // This changes the text without raising the event, so "quiet" must not show up among the
    // calls.
    input->SetTextWithoutNotify("quiet");
    EXPECT_EQ(form->calls, (std::vector<std::string> {"Send", "SetName Ada"}));
    EXPECT_EQ(codeHandlers, 1);
    // The ids were written in the template, yet the calls must land on the copy's Form and leave
    // the template's own untouched.
    EXPECT_TRUE(tmpl->GetComponent<uitest::Form>()->calls.empty());

    // Code handlers removed, the authored call stays; a button that is not interactable calls nothing.
    button->OnClick().Clear();
    // This submit adds a second "Send", the third call in all. The next one, on the button that is
    // switched off, adds none.
    button->OnSubmit();
    button->SetInteractable(false);
    button->OnSubmit();
    EXPECT_EQ(form->calls.size(), 3u);
    EXPECT_EQ(codeHandlers, 1);
}

} // namespace
} // namespace engine::ui
