/*
 * Checks how a setter bound to a localized text changes that text's string reference and the
 * variables inside it. The fixture starts a world with two string tables, and MakeText creates a
 * label together with a setter bound to it. Tests then call Set to choose an entry or SetVariable
 * to change a value, and tick the world before they read the shown text. Describe turns the
 * variables into one line, so a whole variable set can be compared at once, including those that
 * must stay untouched. The last tests cover a destroyed text and the creation of setters from a
 * component.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScriptsGameCore/Components/AttributeComponentRef.h"
#include "ScriptsGameCore/Components/LocalizeStringEventAttributeSetter.h"
#include "ScriptsGameCore/Components/NumberText.h"
#include "ScriptsGameCore/Localization/LocalizeFontEvent.h"
#include "ScriptsGameCore/Localization/TimeSpanVariable.h"
#include "ScriptsGameCore/Localization/UnixSecondVariable.h"
#include "engine/core/GameObject.h"
#include "engine/localization/LocalizeStringEvent.h"
#include "engine/localization/Variables.h"
#include "engine/text/UIText.h"
#include "tests/support/LocalizationTestWorld.h"

namespace GameCore::testing {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Value;
using engine::localization::FloatVariable;
using engine::localization::IntVariable;
using engine::localization::LocalizedString;
using engine::localization::LocalizeStringEvent;
using engine::localization::StringVariable;

// Every variable of a string as "name=value" in order; the kind shows in how the value reads.
std::string Describe(const LocalizedString& reference)
{
    // The marks keep kinds apart that hold the same number: 5 reads as 5 for an integer, 5s for a
    // duration and @5 for a Unix time. A change of kind therefore fails a comparison just as a
    // change of value does.
    std::string out;
    for (const auto& [name, variable] : reference.Variables().Items()) {
        out += out.empty() ? "" : " ";
        out += name + "=";
        if (auto* text = dynamic_cast<StringVariable*>(variable.get()))
            out += "'" + text->Value() + "'";
        else if (auto* integer = dynamic_cast<IntVariable*>(variable.get()))
            out += std::to_string(integer->Value());
        else if (auto* number = dynamic_cast<FloatVariable*>(variable.get()))
            out += NumberText::FormatFloat(number->Value()) + "f";
        else if (auto* duration = dynamic_cast<TimeSpanVariable*>(variable.get()))
            out += std::to_string(duration->seconds()) + "s";
        else if (auto* time = dynamic_cast<UnixSecondVariable*>(variable.get()))
            out += "@" + std::to_string(time->seconds());
        else if (auto* nested = dynamic_cast<LocalizedString*>(variable.get()))
            out += nested->TableReference().name + "/" + nested->TableEntryReference().key;
        else
            out += "?";
    }
    return out;
}

// GoogleTest builds a new fixture for each test, so tables, labels and variables never carry over
// from one test to another.
class LocalizeStringEventSetterTest : public ::testing::Test {
protected:
    LocalizeStringEventSetterTest()
    {
        world.AddLocale("en", "English");
        // Both tables have an entry Other with different text, so the shown string reveals which
        // table was used. The key Menu.Title contains a dot itself, which is needed to test where
        // a key is split.
        world.AddStrings("UI", "en",
            {{"Welcome", "Hello {name}"}, {"Other", "Other"}, {"Menu.Title", "Menu"}, {"Count", "{count} left"}});
        world.AddStrings("Shop", "en", {{"Title", "Shop"}, {"Other", "Shop other"}});
        world.Start("en");
    }

    // A text object showing `table`/`entry`; no reference at all when both are empty.
    Ref<LocalizeStringEvent> MakeText(const std::string& table, const std::string& entry)
    {
        // A second call in the same test replaces text and setter, which then belong to the newest
        // label; the earlier label is not destroyed.
        auto go = GameObject::Create("label");
        text = go->AddComponent<engine::text::UIText>();
        auto component = go->AddComponent<LocalizeStringEvent>();
        // One non-empty part is enough to install a reference; only two empty parts leave the
        // component without one.
        if (!table.empty() || !entry.empty())
            component->SetStringReference(LocalizedString(table, entry));
        setter = std::make_shared<LocalizeStringEventAttributeSetter>();
        setter->boundComponent = component;
        // The ticks run before the caller acts, so a test starts from a label that has already
        // been updated.
        world.Tick(3);
        return component;
    }

    // The variables the table rows start from.
    static void AddEveryKind(LocalizedString& reference)
    {
        // The order of these calls is the order Describe prints, and the start string in the
        // variable test relies on it.
        reference.Add("s", std::make_shared<StringVariable>("a"));
        reference.Add("i", std::make_shared<IntVariable>(1));
        reference.Add("f", std::make_shared<FloatVariable>(0.5f));
        auto duration = std::make_shared<TimeSpanVariable>();
        duration->SetSeconds(10);
        reference.Add("d", duration);
        auto time = std::make_shared<UnixSecondVariable>();
        time->SetSeconds(20);
        reference.Add("u", time);
        reference.Add("n", std::make_shared<LocalizedString>("Shop", "Title"));
        // The name is the digit 0 so that a pair whose name is the integer 0 has something to
        // match.
        reference.Add("0", std::make_shared<StringVariable>("z"));
    }

    // Declared first and so destroyed last: the text handle and the setter are released while the
    // world still exists.
    gctest::LocalizationTestWorld world;
    Ref<engine::text::UIText> text;
    std::shared_ptr<LocalizeStringEventAttributeSetter> setter;
};

// A key with a dot names table and entry, and a key without one keeps the current table.
// UI.Menu.Title gives table UI and entry Menu.Title, because only the first dot separates.
TEST_F(LocalizeStringEventSetterTest, KeysSelectEntriesByTheEntryKeyRule)
{
    struct Case {
        const char* name;
        bool hasReference;
        std::optional<std::string> key;
        const char* table;
        const char* entry;
        const char* shown; // nullptr: not checked (no such table)
    };
    // Rows that lead to an empty table or entry name check the stored reference only. In the null
    // key row the placeholder stays visible as {name}, since no variable of that name was added.
    const Case cases[] = {
        {"no '.': an entry of the current table", true, "Other", "UI", "Other", "Other"},
        {"table and entry", true, "Shop.Title", "Shop", "Title", "Shop"},
        {"split at the first '.'", true, "UI.Menu.Title", "UI", "Menu.Title", "Menu"},
        {"leading '.': a table with an empty name", true, ".Title", "", "Title", nullptr},
        {"trailing '.': an empty entry", true, "Shop.", "Shop", "", nullptr},
        {"a null key changes nothing", true, std::nullopt, "UI", "Welcome", "Hello {name}"},
        {"no reference yet: one is installed", false, "Shop.Title", "Shop", "Title", "Shop"},
        {"no reference and no table", false, "Title", "", "Title", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh label for each row keeps the key of one row from becoming the current table of
        // the next.
        auto component = c.hasReference ? MakeText("UI", "Welcome") : MakeText("", "");
        setter->Set(c.key);
        world.Tick(3);
        EXPECT_EQ(component->StringReference().TableReference().name, c.table);
        EXPECT_EQ(component->StringReference().TableEntryReference().key, c.entry);
        if (c.shown) {
            EXPECT_EQ(text->GetText(), c.shown);
        }
        // Set has to install a reference where there was none, unless the key is null. Each row
        // here has a reference or a key, so true is expected throughout.
        EXPECT_EQ(component->HasStringReference(), c.hasReference || c.key.has_value());
    }
}

// Choosing another entry by key edits the reference in place. If Set built a new one, the variable
// would be lost and the text would read Hello {name} again.
TEST_F(LocalizeStringEventSetterTest, PointingAnExistingReferenceKeepsItsVariables)
{
    auto component = MakeText("UI", "Welcome");
    component->StringReference().Add("name", std::make_shared<StringVariable>("Ann"));
    world.Tick(2);
    EXPECT_EQ(text->GetText(), "Hello Ann");
    // The detour through another table matters: the variable has to survive a move to an entry
    // that does not use it, and the way back.
    setter->Set("Shop.Title");
    setter->Set("UI.Welcome");
    world.Tick(2);
    EXPECT_EQ(text->GetText(), "Hello Ann");
    EXPECT_EQ(Describe(component->StringReference()), "name='Ann'");
}

// Covers which value types reach which variable kinds, by name and through a list of name and
// value pairs. The two routes differ: by name, an integer is written into a string as text and an
// unknown name with a string value adds a variable, while pairs do neither.
TEST_F(LocalizeStringEventSetterTest, VariablesByNameAndByPairs)
{
    using Call = std::function<void(LocalizeStringEventAttributeSetter&)>;
    // The call is a lambda so that each row picks its own SetVariable overload through the
    // argument type.
    struct Case {
        const char* name;
        Call call;
        const char* after;
    };
    // Rows that expect no change store start.c_str(), so this string must outlive the table and
    // stay unmodified.
    const std::string start = "s='a' i=1 f=0.5f d=10s u=@20 n=Shop/Title 0='z'";
    // Types are matched strictly. An int of 125 becomes a duration of 125s but leaves a Unix time
    // at 20, which takes only an int64; 3000000000 is above the 32-bit maximum of 2147483647 and
    // would show a narrowing. In the list i, 3, s the first pair is applied and the leftover s is
    // dropped.
    const Case cases[] = {
        {"string to a string", [](auto& s) { s.SetVariable("s", std::string("b")); },
            "s='b' i=1 f=0.5f d=10s u=@20 n=Shop/Title 0='z'"},
        {"string points a nested string at table and entry",
            [](auto& s) { s.SetVariable("n", std::string("UI.Other")); },
            "s='a' i=1 f=0.5f d=10s u=@20 n=UI/Other 0='z'"},
        {"string points a nested string at an entry of its table",
            [](auto& s) { s.SetVariable("n", std::string("Other")); },
            "s='a' i=1 f=0.5f d=10s u=@20 n=Shop/Other 0='z'"},
        {"string leaves another kind alone", [](auto& s) { s.SetVariable("i", std::string("x")); }, start.c_str()},
        {"string under a new name is added", [](auto& s) { s.SetVariable("new", std::string("x")); },
            "s='a' i=1 f=0.5f d=10s u=@20 n=Shop/Title 0='z' new='x'"},
        {"int to a string as decimal text", [](auto& s) { s.SetVariable("s", std::int32_t {-7}); },
            "s='-7' i=1 f=0.5f d=10s u=@20 n=Shop/Title 0='z'"},
        {"int to an int", [](auto& s) { s.SetVariable("i", std::int32_t {7}); },
            "s='a' i=7 f=0.5f d=10s u=@20 n=Shop/Title 0='z'"},
        {"int to a duration", [](auto& s) { s.SetVariable("d", std::int32_t {125}); },
            "s='a' i=1 f=0.5f d=125s u=@20 n=Shop/Title 0='z'"},
        {"int does not reach a Unix time", [](auto& s) { s.SetVariable("u", std::int32_t {5}); }, start.c_str()},
        {"int under a new name adds nothing", [](auto& s) { s.SetVariable("new", std::int32_t {7}); },
            start.c_str()},
        {"int64 above 32 bits to a Unix time", [](auto& s) { s.SetVariable("u", std::int64_t {3000000000}); },
            "s='a' i=1 f=0.5f d=10s u=@3000000000 n=Shop/Title 0='z'"},
        {"int64 reaches nothing else", [](auto& s) { s.SetVariable("i", std::int64_t {5}); }, start.c_str()},
        {"float to a float", [](auto& s) { s.SetVariable("f", 2.5f); },
            "s='a' i=1 f=2.5f d=10s u=@20 n=Shop/Title 0='z'"},
        {"float reaches nothing else", [](auto& s) { s.SetVariable("i", 2.5f); }, start.c_str()},
        {"float under a new name adds nothing", [](auto& s) { s.SetVariable("new", 2.5f); }, start.c_str()},

        {"pair int to an int", [](auto& s) { s.SetVariable(gctest::Values("i", 3)); },
            "s='a' i=3 f=0.5f d=10s u=@20 n=Shop/Title 0='z'"},
        {"pair int does not reach a string", [](auto& s) { s.SetVariable(gctest::Values("s", 3)); },
            start.c_str()},
        {"pair without a partner is ignored", [](auto& s) { s.SetVariable(gctest::Values("i", 3, "s")); },
            "s='a' i=3 f=0.5f d=10s u=@20 n=Shop/Title 0='z'"},
        {"pair under a new name adds nothing", [](auto& s) { s.SetVariable(gctest::Values("new", "x")); },
            start.c_str()},
        {"pair with a null value", [](auto& s) { s.SetVariable(gctest::Values("i", nullptr)); },
            start.c_str()},
        {"pair with a null name", [](auto& s) { s.SetVariable(gctest::Values(nullptr, 3)); }, start.c_str()},
        {"pair name in its text form", [](auto& s) { s.SetVariable(gctest::Values(0, "w")); },
            "s='a' i=1 f=0.5f d=10s u=@20 n=Shop/Title 0='w'"},
        {"pair int64 to a Unix time",
            [](auto& s) { s.SetVariable(gctest::Values("u", std::int64_t {3000000000})); },
            "s='a' i=1 f=0.5f d=10s u=@3000000000 n=Shop/Title 0='z'"},
        {"pair int does not reach a Unix time", [](auto& s) { s.SetVariable(gctest::Values("u", 5)); },
            start.c_str()},
        {"pair int to a duration", [](auto& s) { s.SetVariable(gctest::Values("d", 125)); },
            "s='a' i=1 f=0.5f d=125s u=@20 n=Shop/Title 0='z'"},
        {"pair float to a float", [](auto& s) { s.SetVariable(gctest::Values("f", 1.5f)); },
            "s='a' i=1 f=1.5f d=10s u=@20 n=Shop/Title 0='z'"},
        {"pair double is not a float", [](auto& s) { s.SetVariable(gctest::Values("f", 1.5)); },
            start.c_str()},
        {"pairs in order", [](auto& s) { s.SetVariable(gctest::Values("s", "x", "n", "UI.Other")); },
            "s='x' i=1 f=0.5f d=10s u=@20 n=UI/Other 0='z'"},
        {"an empty list", [](auto& s) { s.SetVariable(gctest::Values()); }, start.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own label and variables, so the expected lines can all be written
        // against the same start.
        auto component = MakeText("UI", "Welcome");
        AddEveryKind(component->StringReference());
        // Stops the test if the starting set differs, because the expected lines below would then
        // mean nothing.
        ASSERT_EQ(Describe(component->StringReference()), start);
        c.call(*setter);
        // Read without a tick: the variables must have changed by the time the call returns.
        EXPECT_EQ(Describe(component->StringReference()), c.after);
    }
}

// Follows a variable change as far as the visible text, where the table test above stops at the
// stored variables.
TEST_F(LocalizeStringEventSetterTest, ChangedVariablesReachTheText)
{
    auto component = MakeText("UI", "Welcome");
    // The entry has a {name} placeholder but no variable yet, and an integer under an unknown name
    // must not create one.
    setter->SetVariable("name", std::int32_t {7});
    world.Tick(2);
    EXPECT_EQ(Describe(component->StringReference()), "") << "an integer adds no variable";

    setter->SetVariable("name", std::string("Ann"));
    world.Tick(2);
    EXPECT_EQ(text->GetText(), "Hello Ann") << "a string adds one and refreshes";
    setter->SetVariable("name", std::string("Bob"));
    world.Tick(2);
    EXPECT_EQ(text->GetText(), "Hello Bob");

    // Without a dot the key stays in table UI, whose entry Count reads {count} left.
    setter->Set("Count");
    component->StringReference().Add("count", std::make_shared<IntVariable>(1));
    world.Tick(2);
    EXPECT_EQ(text->GetText(), "1 left");
    // The value goes into the existing integer variable through the pair form, so 1 left has to
    // become 3 left without another Set call.
    setter->SetVariable(gctest::Values("count", 3));
    world.Tick(2);
    EXPECT_EQ(text->GetText(), "3 left") << "a changed variable refreshes the strings that use it";
}

// Unlike a key, a whole reference takes the place of the old one.
TEST_F(LocalizeStringEventSetterTest, AReferenceReplacesTheTextsReference)
{
    auto component = MakeText("UI", "Welcome");
    // This variable is there to be lost: shop has none of its own, so an empty description
    // afterwards proves the replacement.
    component->StringReference().Add("name", std::make_shared<StringVariable>("Ann"));
    LocalizedString shop("Shop", "Title");
    setter->Set(shop);
    world.Tick(2);
    EXPECT_EQ(text->GetText(), "Shop");
    EXPECT_EQ(component->StringReference().TableReference().name, "Shop");
    EXPECT_EQ(Describe(component->StringReference()), "") << "its variables go with the old reference";

    // These overloads must leave the reference as it is, so the text set through shop has to
    // remain.
    setter->Set(std::int32_t {5});
    setter->Set(2.5f);
    setter->Set(true);
    world.Tick(2);
    EXPECT_EQ(text->GetText(), "Shop") << "numbers and flags are not keys";
}

// The setter outlives its text and still holds the handle, so its calls have to cope with a
// component that is gone.
TEST_F(LocalizeStringEventSetterTest, ADestroyedTextTakesNothing)
{
    auto component = MakeText("UI", "Welcome");
    engine::Object::Destroy(component->GetGameObject().Get());
    // The handle turns false only once this tick has carried out the destruction; without it the
    // calls below would reach a live text.
    world.Tick();
    ASSERT_FALSE(component);
    // Nothing is left to compare, so the test passes when these calls and the final tick return
    // without a failure. They cover a key, a reference, the four value types by name and the pair
    // list.
    setter->Set("Shop.Title");
    setter->Set(LocalizedString("UI", "Other"));
    setter->SetVariable("name", std::string("Ann"));
    setter->SetVariable("name", std::int32_t {1});
    setter->SetVariable("name", std::int64_t {1});
    setter->SetVariable("name", 1.0f);
    setter->SetVariable(gctest::Values("name", "Ann"));
    world.Tick();
}

// Setters elsewhere in these tests are bound by hand; here the text hint chooses the setter class
// from the component it is given.
TEST_F(LocalizeStringEventSetterTest, TheTextKindMakesItForLocalizedTexts)
{
    auto go = GameObject::Create("label");
    auto rich = go->AddComponent<engine::text::UIText>();
    auto localized = go->AddComponent<LocalizeStringEvent>();
    // It sits on an object of its own, so its result cannot come from the localized text on the
    // label.
    auto fontEvent = GameObject::Create("font")->AddComponent<LocalizeFontEvent>();

    using TextRef = AttributeComponentRef<EComponentHint::TextComponent>;
    EXPECT_TRUE(TextRef::IsComponentValid(localized.Get()));
    auto made = TextRef::CreateSetter(*localized);
    // The raw pointer is a view into made, which keeps ownership and must stay alive while the
    // pointer is used.
    auto* localizedSetter = dynamic_cast<LocalizeStringEventAttributeSetter*>(made.get());
    ASSERT_NE(localizedSetter, nullptr);
    EXPECT_EQ(localizedSetter->boundComponent, localized);
    EXPECT_NE(dynamic_cast<LocalizeStringEventAttributeSetter*>(TextRef::CreateSetter(*fontEvent).get()), nullptr)
        << "a per-locale font text is a localized text";
    // The plain text shares its object with a localized one, yet the choice must follow the
    // component passed in and not its neighbours.
    EXPECT_EQ(dynamic_cast<LocalizeStringEventAttributeSetter*>(TextRef::CreateSetter(*rich).get()), nullptr);

    // The hint decides as well: the same component that is valid as a text is refused as an
    // integer target.
    EXPECT_FALSE(AttributeComponentRef<EComponentHint::IntegerComponent>::IsComponentValid(localized.Get()));
}

} // namespace
} // namespace GameCore::testing
