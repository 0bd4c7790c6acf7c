// Records and polymorphic records as serialized fields, authored event bindings, and the small
// core additions beside them (Approximately, the system language, the start-up stages).
#include <cmath>
#include <limits>

#include "CoreTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectDocument.h"
#include "engine/core/RuntimeInitialize.h"

namespace GameCore {

// A plain record, held by value and without a type name in the document. It holds a reference so
// that the tests can check that copying follows references inside list elements.
struct Slot {
    std::string name;
    engine::Ref<engine::GameObject> target;
    // The strings are the JSON keys. A member left out of this table is neither read nor written.
    static void RegisterFields(engine::RecordFields<Slot>& t)
    {
        t.Field("name", &Slot::name).Field("target", &Slot::target);
    }
};

// The element type of a polymorphic list. It is abstract, so each JSON entry must name a
// registered record type derived from it.
struct IWriter : engine::PolymorphicRecord {
    virtual std::string Describe() const = 0;
};

// The writer with a reference inside; Describe gives the referenced object's name, which makes a
// wrongly resolved id visible as text.
struct NameWriter : IWriter {
    engine::Ref<engine::GameObject> bound;
    int times = 1;
    std::string Describe() const override { return "name:" + (bound ? bound->GetName() : std::string("none")); }
    static void RegisterFields(engine::RecordFields<NameWriter>& t)
    {
        t.Field("bound", &NameWriter::bound).Field("times", &NameWriter::times);
    }
};

// Has no references, so it checks plain values, and its int field serves the wrong-kind case
// below.
struct CountWriter : IWriter {
    int count = 0;
    std::string Describe() const override { return "count:" + std::to_string(count); }
    static void RegisterFields(engine::RecordFields<CountWriter>& t) { t.Field("count", &CountWriter::count); }
};

// A registered record that is no IWriter.
struct Stranger : engine::PolymorphicRecord { };

// The component under test: it has record lists, polymorphic records and two event lists as
// fields, and logs every bindable call with its argument.
class Panel : public engine::Behaviour {
public:
    std::vector<Slot> slots;
    std::vector<std::shared_ptr<IWriter>> writers;
    std::string title = "panel";
    // The template arguments are the values the event passes on. Here there are none, so a bound
    // method with a parameter needs an authored argument; onText can hand its string over instead.
    engine::EventBindingList<> onConfirm;
    engine::EventBindingList<std::string> onText;

    std::vector<std::string> calls;
    void Confirm() { calls.push_back("Confirm"); }
    void SetPage(int page) { calls.push_back("SetPage " + std::to_string(page)); }
    // std::to_string prints a float with six decimals, so 2 is logged as "SetScale 2.000000".
    void SetScale(float scale) { calls.push_back("SetScale " + std::to_string(scale)); }
    void SetName(const std::string& name) { calls.push_back("SetName " + name); }
    void SetFlag(bool on) { calls.push_back(on ? "SetFlag on" : "SetFlag off"); }

    static void RegisterFields(engine::FieldTable<Panel>& t)
    {
        t.Field("slots", &Panel::slots)
            .Field("writers", &Panel::writers)
            .Field("title", &Panel::title)
            .Field("onConfirm", &Panel::onConfirm)
            .Field("onText", &Panel::onText);
    }
    // Bindings find methods by these strings, not by C++ name, so a method missing here can't be
    // bound. The parameter type of each entry decides which arguments are accepted.
    static void RegisterMethods(engine::MethodTable<Panel>& t)
    {
        t.Method("Confirm", &Panel::Confirm)
            .Method("SetPage", &Panel::SetPage)
            .Method("SetScale", &Panel::SetScale)
            .Method("SetName", &Panel::SetName)
            .Method("SetFlag", &Panel::SetFlag);
    }
};

// Methods come from the base's table.
class WidePanel : public Panel { };

} // namespace GameCore

// Registration happens at namespace scope, before the tests run. Documents use the name with dots,
// so GameCore::NameWriter is written "GameCore.NameWriter".
GC_REGISTER_RECORD(GameCore::NameWriter)
GC_REGISTER_RECORD(GameCore::CountWriter)
GC_REGISTER_RECORD(GameCore::Stranger)
GC_REGISTER_COMPONENT(GameCore::Panel)
GC_REGISTER_COMPONENT(GameCore::WidePanel)

namespace {

using coretest::EngineTest;
using coretest::LogRecorder;
using GameCore::Panel;
using Json = nlohmann::ordered_json;

// Plain globals, because the start-up hook is a free function. The count grows with every engine
// built in this process and is never reset.
int startupRuns = 0;
bool startupSawEngine = false;
void CountStartup()
{
    ++startupRuns;
    // Records whether the engine could already be reached through Engine::HasCurrent when the
    // stage ran.
    startupSawEngine = engine::Engine::HasCurrent();
}
GC_RUNTIME_INITIALIZE(BeforeSceneLoad, CountStartup)

// Root "Root" (id 1) with a Panel (id 2) and the children A (id 10) and B (id 11).
Json PanelDocument(Json panelFields)
{
    // Fixed ids let the tests point at Root, A or B by number in the fields they pass in.
    Json doc = Json::parse(R"({"id": 1, "name": "Root",
        "components": [{"type": "GameCore.Panel", "id": 2}],
        "children": [{"id": 10, "name": "A"}, {"id": 11, "name": "B"}]})");
    doc["components"][0]["fields"] = std::move(panelFields);
    return doc;
}

class RecordsTest : public EngineTest { };

TEST_F(RecordsTest, RecordsAndPolymorphicRecordsLoadAndInstantiateRemapsTheirRefs)
{
    // Mixes good entries with null in both lists, since null means different things for a value
    // record and for a pointer.
    auto tmpl = engine::ObjectDocument::ReadTemplate(PanelDocument(Json::parse(R"({
        "slots": [{"name": "first", "target": 10}, {"name": "second", "target": 11}, null],
        "writers": [{"type": "GameCore.NameWriter", "fields": {"bound": 11, "times": 3}},
                    {"type": "GameCore.CountWriter", "fields": {"count": 7}}, null]})")));
    auto panel = tmpl->GetComponent<Panel>();
    ASSERT_EQ(panel->slots.size(), 3u);
    EXPECT_EQ(panel->slots[0].name, "first");
    EXPECT_EQ(panel->slots[1].target->GetName(), "B");
    // A null Slot is not dropped: it becomes a default record with an empty reference, so the list
    // still has three elements.
    EXPECT_FALSE(panel->slots[2].target);
    ASSERT_EQ(panel->writers.size(), 3u);
    EXPECT_EQ(panel->writers[0]->Describe(), "name:B");
    EXPECT_EQ(std::dynamic_pointer_cast<GameCore::NameWriter>(panel->writers[0])->times, 3);
    EXPECT_EQ(panel->writers[1]->Describe(), "count:7");
    // For a polymorphic record null stays a null pointer, and code walking the list must check for
    // it.
    EXPECT_EQ(panel->writers[2], nullptr);

    auto copy = engine::Instantiate(*tmpl);
    auto copied = copy->GetComponent<Panel>();
    // Child 1 is B, so this is the copy's own B, the object that ids written as 11 have to lead to
    // after copying.
    engine::GameObject* copyB = copy->GetTransform().GetChild(1)->GetGameObject().Get();
    // Compares objects, not names: the template's B is also called "B", so a reference left
    // pointing into the template would pass a name check.
    EXPECT_EQ(copied->slots[1].target.Get(), copyB);
    ASSERT_NE(copied->writers[0], nullptr);
    EXPECT_NE(copied->writers[0], panel->writers[0]) << "a copy has records of its own";
    // The remapping must go through the shared pointer into the derived record, which the field's
    // static type, IWriter, doesn't show.
    EXPECT_EQ(std::dynamic_pointer_cast<GameCore::NameWriter>(copied->writers[0])->bound.Get(), copyB);
    EXPECT_EQ(copied->writers[1]->Describe(), "count:7");

    // Written and read back, the records come out the same.
    auto again = engine::ObjectDocument::ReadTemplate(engine::ObjectDocument::Write(*copy));
    auto reread = again->GetComponent<Panel>();
    // Resolving to "B" again shows that a reference inside a polymorphic record is written as an
    // id the reader can look up.
    EXPECT_EQ(reread->writers[0]->Describe(), "name:B");
    EXPECT_EQ(reread->slots[0].target->GetName(), "A");
}

TEST_F(RecordsTest, BadRecordsAreReportedAtTheirPlaceAndTheRestLoads)
{
    // One bad writer entry and a piece of the message it must cause.
    struct Case {
        const char* name;
        const char* writers;
        const char* error; // part of the logged error
    };
    // The path in the message goes as deep as the fault: a bad type stops at "writers[0]", while a
    // bad value goes on to the field, as in "writers[0].count".
    const Case cases[] = {
        {"unknown type", R"([{"type": "GameCore.Nowhere"}])",
            "GameCore.Panel.writers[0]: no record type is registered as 'GameCore.Nowhere'"},
        {"not the field's kind", R"([{"type": "GameCore.Stranger"}])",
            "writers[0]: the record type 'GameCore.Stranger' is not a GameCore.IWriter"},
        {"no type", R"([{"fields": {}}])", "writers[0]: a GameCore.IWriter record must be null or an object"},
        {"a number", R"([5])", "writers[0]: a GameCore.IWriter record must be null"},
        {"fields of the wrong kind", R"([{"type": "GameCore.CountWriter", "fields": {"count": "many"}}])",
            "writers[0].count: expected an integer, got string"},
        {"a dangling id", R"([{"type": "GameCore.NameWriter", "fields": {"bound": 99}}])",
            "writers[0].bound: no object or component has the id 99"},
        {"fields not an object", R"([{"type": "GameCore.CountWriter", "fields": []}])",
            "\"fields\" of the record 'GameCore.CountWriter' must be an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the error count below starts at zero.
        LogRecorder log;
        // The bad entry is spliced in at index 0, with a good field and a good list after it, to
        // show that reading goes on past the error.
        Json fields = Json::parse(std::string(R"({"writers": )") + c.writers
            + R"(, "title": "kept", "slots": [{"name": "s", "target": 10}]})");
        // The good record after the bad one loads too.
        fields["writers"].push_back(Json::parse(R"({"type": "GameCore.CountWriter", "fields": {"count": 2}})"));
        auto tmpl = engine::ObjectDocument::ReadTemplate(PanelDocument(fields));
        auto panel = tmpl->GetComponent<Panel>();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->title, "kept");
        ASSERT_EQ(panel->slots.size(), 1u);
        // A failed record still takes up its place: the bad one is index 0 and the good one index
        // 1, so later indexes don't shift.
        ASSERT_EQ(panel->writers.size(), 2u);
        EXPECT_EQ(panel->writers[1]->Describe(), "count:2");
        // One mistake gives one message. A second would mean that the failure was reported again
        // further up.
        ASSERT_EQ(log.Count(engine::LogType::Error), 1);
        const std::string logged = log.OfType(engine::LogType::Error)[0].condition;
        EXPECT_NE(logged.find("Document at 'Root': "), std::string::npos) << logged;
        EXPECT_NE(logged.find(c.error), std::string::npos) << logged;
    }
}

TEST_F(RecordsTest, ARecordListThatIsNoArrayStillFailsTheDocument)
{
    // A bad entry inside a list is logged and passed over, but a field that isn't a list at all
    // throws and fails the whole document.
    EXPECT_THROW(engine::ObjectDocument::ReadTemplate(PanelDocument(Json::parse(R"({"slots": 3})"))),
        engine::SerializationError);
}

class BindingsTest : public EngineTest { };

TEST_F(BindingsTest, AuthoredBindingsCallNamedMethodsWithTheirArguments)
{
    // Id 2 is the Panel and id 3 the WidePanel. SetScale is aimed at 3, which has no method table
    // of its own, so the inherited one must supply it; its integer argument 2 is converted to
    // float.
    auto root = engine::ObjectDocument::Instantiate(Json::parse(R"({"id": 1, "name": "Root",
        "components": [{"type": "GameCore.Panel", "id": 2, "fields": {
            "onConfirm": [{"target": 2, "method": "Confirm"},
                          {"target": 2, "method": "SetPage", "argument": 4},
                          {"target": 3, "method": "SetScale", "argument": 2},
                          {"target": 2, "method": "SetFlag", "argument": true},
                          {"target": 2, "method": "SetName", "argument": "fixed"}],
            "onText": [{"target": 2, "method": "SetName"}, {"target": 2, "method": "SetName", "argument": "own"}]}},
            {"type": "GameCore.WidePanel", "id": 3}]})"));
    auto panel = root->GetComponent<Panel>();
    auto wide = root->GetComponent<GameCore::WidePanel>();
    panel->onConfirm.Invoke();
    // The calls come in document order, and SetScale is absent because it went to the other
    // component.
    EXPECT_EQ(panel->calls, (std::vector<std::string> {"Confirm", "SetPage 4", "SetFlag on", "SetName fixed"}));
    EXPECT_EQ(wide->calls, (std::vector<std::string> {"SetScale 2.000000"}));
    panel->calls.clear();
    // The first binding has no argument and takes the event's "typed"; the second has one, which
    // wins over the event's value and gives "own".
    panel->onText.Invoke("typed");
    EXPECT_EQ(panel->calls, (std::vector<std::string> {"SetName typed", "SetName own"}));
}

TEST_F(BindingsTest, InstantiateTargetsTheCopyAndADestroyedTargetIsSkipped)
{
    // The Panel on the root is bound to the Panel on the child, id 4, so the binding crosses
    // objects within the copied tree.
    auto tmpl = engine::ObjectDocument::ReadTemplate(Json::parse(R"({"id": 1, "name": "Root",
        "components": [{"type": "GameCore.Panel", "id": 2, "fields": {"onConfirm": [{"target": 4, "method": "Confirm"}]}}],
        "children": [{"id": 3, "name": "Child", "components": [{"type": "GameCore.Panel", "id": 4}]}]})"));
    auto copy = engine::Instantiate(*tmpl);
    auto childCopy = copy->GetTransform().GetChild(0)->GetGameObject()->GetComponent<Panel>();
    copy->GetComponent<Panel>()->onConfirm.Invoke();
    EXPECT_EQ(childCopy->calls, (std::vector<std::string> {"Confirm"}));
    // Had the binding kept its old target, the call would have been logged here, on the template's
    // child.
    EXPECT_TRUE(tmpl->GetTransform().GetChild(0)->GetGameObject()->GetComponent<Panel>()->calls.empty());

    // The binding stays in the list after its target is destroyed, and Invoke has to skip it
    // without throwing.
    engine::Object::DestroyImmediate(childCopy.Get());
    EXPECT_NO_THROW(copy->GetComponent<Panel>()->onConfirm.Invoke());
}

TEST_F(BindingsTest, BadBindingsAreReportedAtTheirPlaceAndTheRestLoads)
{
    // One faulty binding, placed first in the list, and a piece of the message it must cause.
    struct Case {
        const char* name;
        const char* binding;
        const char* error;
    };
    // Bindings are checked against the method table while loading, not when invoked. An int may
    // serve a float parameter, but 1.5 is refused for an int, and SetName without an argument
    // fails because onConfirm has no value to pass.
    const Case cases[] = {
        {"missing method", R"({"target": 2, "method": "Vanish"})",
            "the method 'Vanish' is not registered on GameCore.Panel"},
        {"argument for a method without one", R"({"target": 2, "method": "Confirm", "argument": 1})",
            "the method 'Confirm' of GameCore.Panel takes no argument, not a int"},
        {"wrong argument kind", R"({"target": 2, "method": "SetPage", "argument": "two"})",
            "the method 'SetPage' of GameCore.Panel takes a int argument, not a string"},
        {"fraction for an int", R"({"target": 2, "method": "SetPage", "argument": 1.5})",
            "takes a int argument, not a float"},
        {"no argument and no event value", R"({"target": 2, "method": "SetName"})",
            "the method 'SetName' of GameCore.Panel needs a string argument"},
        {"no target", R"({"method": "Confirm"})", "the binding of 'Confirm' has no target"},
        {"dangling target", R"({"target": 77, "method": "Confirm"})", "no object or component has the id 77"},
        {"object argument", R"({"target": 2, "method": "SetPage", "argument": [1]})",
            "an argument must be a bool, a number or a string"},
        {"no method name", R"({"target": 2})", "an event binding must be an object with a string \"method\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogRecorder log;
        Json doc = Json::parse(R"({"id": 1, "name": "Root", "components": [{"type": "GameCore.Panel", "id": 2}]})");
        doc["components"][0]["fields"] = Json::parse(std::string(R"({"onConfirm": [)") + c.binding
            + R"(, {"target": 2, "method": "SetPage", "argument": 9}], "title": "kept"})");
        auto root = engine::ObjectDocument::Instantiate(doc);
        auto panel = root->GetComponent<Panel>();
        EXPECT_EQ(panel->title, "kept");
        // Unlike a bad record, a bad binding is left out of the list, so the good one moves to
        // index 0. The message still says onConfirm[0], which is the place in the document.
        ASSERT_EQ(panel->onConfirm.Bindings().size(), 1u);
        panel->onConfirm.Invoke();
        EXPECT_EQ(panel->calls, (std::vector<std::string> {"SetPage 9"}));
        ASSERT_EQ(log.Count(engine::LogType::Error), 1);
        const std::string logged = log.OfType(engine::LogType::Error)[0].condition;
        EXPECT_NE(logged.find("Document at 'Root': GameCore.Panel.onConfirm[0]: "), std::string::npos) << logged;
        EXPECT_NE(logged.find(c.error), std::string::npos) << logged;
        // Instantiate put this root into the live scene; destroying it keeps roots from piling up
        // from case to case.
        engine::Object::DestroyImmediate(root.Get());
    }
}

TEST_F(BindingsTest, BindingsWrittenAndAddedInCode)
{
    auto go = engine::GameObject::Create("Form");
    auto panel = go->AddComponent<Panel>();
    LogRecorder log;
    EXPECT_TRUE(panel->onConfirm.Add(panel, "SetScale", 3)) << "an int serves a float parameter";
    // A refused binding returns false, logs one error and isn't stored, so a single binding is
    // found in the written copy below.
    EXPECT_FALSE(panel->onConfirm.Add(panel, "Nothing"));
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
    // The binding targets its own component, so after reading it must lead to the new Panel. The
    // empty call list of the original at the end confirms that.
    auto copy = engine::ObjectDocument::ReadTemplate(engine::ObjectDocument::Write(*go));
    auto copied = copy->GetComponent<Panel>();
    ASSERT_EQ(copied->onConfirm.Bindings().size(), 1u);
    copied->onConfirm.Invoke();
    EXPECT_EQ(copied->calls, (std::vector<std::string> {"SetScale 3.000000"}));
    EXPECT_TRUE(panel->calls.empty());
}

// At 1000 a gap of about 0.0005 passes and one of 0.01 fails. Against zero a relative tolerance
// shrinks to nothing, so a fixed floor takes over: 7 times the smallest float passes and 8 times
// fails.
TEST(Approximately, ToleranceScalesWithMagnitudeAndNearZeroIsTheSmallestFloat)
{
    // denorm_min is the smallest positive float, so tiny * 7 and tiny * 8 are neighbouring values
    // on either side of the limit.
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        const char* name;
        float a, b;
        bool expected;
    };
    const Case cases[] = {
        {"equal", 1.0f, 1.0f, true},
        {"a millionth apart at 1000", 1000.0f, 1000.0005f, true},
        {"far apart at 1000", 1000.0f, 1000.01f, false},
        {"the engine epsilon apart near zero", 0.0f, 1e-6f, false},
        {"a few denormals apart", 0.0f, tiny * 7, true},
        {"eight denormals apart", 0.0f, tiny * 8, false},
        {"sign", -1.0f, 1.0f, false},
        {"NaN", std::nanf(""), std::nanf(""), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::Approximately(c.a, c.b), c.expected);
    }
}

TEST(SystemLanguage, FromCultureNames)
{
    using engine::SystemLanguage;
    // For Chinese a script tag wins over the region: zh-Hans-HK is simplified though zh-HK alone
    // is traditional, and bare zh is neither. Both separators, an encoding suffix and mixed case
    // are accepted; an empty or unknown name gives Unknown.
    const std::pair<const char*, SystemLanguage> cases[]
        = {{"zh-CN", SystemLanguage::ChineseSimplified}, {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
            {"zh-Hans-HK", SystemLanguage::ChineseSimplified}, {"zh-TW", SystemLanguage::ChineseTraditional},
            {"zh-Hant", SystemLanguage::ChineseTraditional}, {"zh-HK", SystemLanguage::ChineseTraditional},
            {"zh", SystemLanguage::Chinese}, {"en-US", SystemLanguage::English}, {"FR_fr", SystemLanguage::French},
            {"", SystemLanguage::Unknown}, {"xx-YY", SystemLanguage::Unknown}};
    for (const auto& [culture, expected] : cases) {
        SCOPED_TRACE(culture);
        EXPECT_EQ(engine::SystemLanguageFromCulture(culture), expected);
    }
}

TEST_F(RecordsTest, TheStartUpStageRunsOncePerEngineBeforeAnySceneLoads)
{
    // The fixture has already built an engine, so the count is at least 1. It may be higher if
    // other tests ran in the same process, hence the comparison with a stored value.
    const int before = startupRuns;
    EXPECT_GE(before, 1);
    EXPECT_TRUE(startupSawEngine);
    RestartEngine();
    EXPECT_EQ(startupRuns, before + 1);
}

TEST_F(RecordsTest, SystemLanguageComesFromTheEngineOptions)
{
    // Without this reset the assignment below would build the new engine while the old one still
    // lived, since make_unique runs before the old pointer is released.
    engine_.reset();
    auto options = coretest::TestOptions(dir_);
    // Set before the engine is constructed, because the constructor receives the options.
    options.systemLanguage = engine::SystemLanguage::ChineseTraditional;
    engine_ = std::make_unique<engine::Engine>(options);
    EXPECT_EQ(engine::Application::SystemLanguage(), engine::SystemLanguage::ChineseTraditional);
}

} // namespace
