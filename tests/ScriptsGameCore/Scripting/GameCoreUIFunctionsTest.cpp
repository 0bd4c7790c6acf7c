// The scripts' UI functions: views opened, found and closed through the UI manager of the UI tests'
// content, and a view's attributes written, each argument checked.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ScriptsGameCore/Components/ComponentAttributeSetter.h"
#include "ScriptsGameCore/Scripting/GameCoreScriptLibrary.h"
#include "engine/interpreter/Interpreter.h"
#include "engine/interpreter/ModuleMetadata.h"
#include "engine/interpreter/ScriptError.h"
#include "tests/ScriptsGameCore/UI/UITestWorld.h"
#include "tests/engine/interpreter/ScratchPublisher.h"
#include "tests/support/LogRecorder.h"

namespace GameCore::testing {
namespace {

using engine::interpreter::Interpreter;
using engine::interpreter::MetadataMode;
using engine::interpreter::MetadataResult;
using engine::interpreter::ModuleMetadata;
using engine::interpreter::ScriptError;

// What a script wrote to one attribute.
class VariableRecorder : public ComponentAttributeSetter<engine::Transform> {
public:
    using ComponentAttributeSetter::Set;
    using ComponentAttributeSetter::SetVariable;
    void Set(const std::optional<std::string>& value) override { text = value; }
    // The prefix records which overload was called, so a test sees the type a script value was
    // turned into as well as the value: an integer 7 is kept as "i:7".
    void SetVariable(const std::string& name, const std::string& value) override { written[name] = "s:" + value; }
    void SetVariable(const std::string& name, std::int32_t value) override
    {
        written[name] = "i:" + std::to_string(value);
    }
    void SetVariable(const std::string& name, std::int64_t value) override
    {
        written[name] = "l:" + std::to_string(value);
    }
    // std::to_string writes six decimals, so 0.5 is kept as "f:0.500000".
    void SetVariable(const std::string& name, float value) override { written[name] = "f:" + std::to_string(value); }

    // Empty until a text is set, which lets a test tell an untouched attribute from one set to an
    // empty string.
    std::optional<std::string> text;
    std::map<std::string, std::string> written;
};

// The members are built in the order world, publisher, log, before the constructor body runs, and
// destroyed in reverse, so the world outlives the other two.
class GameCoreUIFunctionsTest : public ::testing::Test {
protected:
    GameCoreUIFunctionsTest()
    {
        GameCoreScriptLibrary::Register();
        publisher.Trust();
    }

    // Signs metadata that describes just this module and this text, then runs the module. A failed
    // ASSERT leaves only this helper and not the calling test. A ScriptError from the module
    // passes through to the caller.
    void Load(const std::string& module, const std::string& text)
    {
        const std::string metadata = publisher.Sign(
            ModuleMetadata::Describe("test", {{module, text}}, Interpreter::HostApi()).Serialize());
        ASSERT_EQ(Interpreter::Get().LoadMetadata(metadata, MetadataMode::SuperSet), MetadataResult::OK);
        Interpreter::Get().LoadModule(module, text);
    }

    // A view placed in the scene by hand, with one text attribute "title".
    std::shared_ptr<VariableRecorder> ProbeView()
    {
        engine::Ref<engine::GameObject> go = engine::GameObject::Create("Probe");
        // The object stays inactive until its attribute is in place, so the view is never active
        // without it.
        go->SetActive(false);
        engine::Ref<UIViewBase> view = go->AddComponent<UIViewBase>();
        auto recorder = std::make_shared<VariableRecorder>();
        view->textAttributes.push_back({"title", engine::Ref<engine::Component>(&go->GetTransform()), recorder});
        go->SetActive(true);
        // The view's attribute and the test share the recorder, so the test can read what scripts
        // wrote.
        return recorder;
    }

    bool Logged(const std::string& text) const { return log.Contains(engine::LogType::Log, text); }

    UITestWorld world;
    engine::interpreter::testing::ScratchPublisher publisher;
    gctest::LogRecorder log;
};

TEST_F(GameCoreUIFunctionsTest, AScriptOpensFindsAndClosesAView)
{
    Load("ready.lua", R"lua(engine.Log("ready " .. tostring(GameCore.UIManager.IsReady())))lua");
    EXPECT_TRUE(Logged("ready false")) << "the manager is made on first use and loads its preset";
    // Gets the manager ready: the next script sees true where the first saw false.
    world.Manager();
    // Opening returns true for a known view before it has loaded, so GetView still gives nil at
    // that point. The watcher therefore looks again on each update, and its closed flag limits it
    // to one find and one close.
    Load("open.lua", R"lua(
        engine.Log("ready " .. tostring(GameCore.UIManager.IsReady()))
        engine.Log("open A " .. tostring(GameCore.UIManager.OpenView("A", 7, "x", true, nil, 0.5)))
        engine.Log("open Nope " .. tostring(GameCore.UIManager.OpenView("Nope")))
        engine.Log("while loading " .. tostring(GameCore.UIManager.GetView("A")))
        local Watcher = engine.RegisterComponent("Gameplay.Watcher", {})
        function Watcher:Update()
            local view = GameCore.UIManager.GetView("A")
            if view ~= nil and not self.closed then
                engine.Log("found " .. view:GetTypeName())
                GameCore.UIManager.CloseView("A")
                self.closed = true
            end
        end
    )lua");
    EXPECT_TRUE(Logged("ready true"));
    EXPECT_TRUE(Logged("open A true"));
    EXPECT_TRUE(Logged("open Nope false"));
    EXPECT_TRUE(Logged("while loading nil"));
    engine::Ref<engine::GameObject> watcher = engine::GameObject::Create("Watcher");
    // The script only registers the component type. An instance has to be put on an object before
    // its Update can run.
    engine::ComponentRegistry::Find("Gameplay.Watcher")->Create(*watcher);
    // Gives the view a number of frames to load, be found by the watcher and close.
    world.Tick(30);
    EXPECT_TRUE(Logged("found GameCore.RecordingView"));
    const auto journal = Journal();
    ASSERT_FALSE(journal.empty());
    // The first entry is matched by substring, while the close entry must match as a whole.
    EXPECT_NE(journal.front().find("A.OnOpen"), std::string::npos) << journal.front();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "A.OnClose"), journal.end());
}

// SetVariable picks the overload from the script value: a string, a 32-bit integer or a float.
// 4102444800 is above 2147483647, so the time goes through SetUnixSeconds and arrives as a 64-bit
// integer.
TEST_F(GameCoreUIFunctionsTest, AScriptWritesAViewsTextAndVariablesOfTheirOwnKinds)
{
    auto recorder = ProbeView();
    Load("write.lua", R"lua(
        local view = engine.GameObject.Find("Probe"):GetComponent("GameCore.UIViewBase")
        GameCore.View.SetText(view, "title", "STR_GREETING")
        GameCore.View.SetVariable(view, "title", "name", "Ada")
        GameCore.View.SetVariable(view, "title", "count", 7)
        GameCore.View.SetVariable(view, "title", "ratio", 0.5)
        GameCore.View.SetUnixSeconds(view, "title", "now", 4102444800)
    )lua");
    EXPECT_EQ(recorder->text, "STR_GREETING");
    EXPECT_EQ(recorder->written["name"], "s:Ada");
    EXPECT_EQ(recorder->written["count"], "i:7");
    EXPECT_EQ(recorder->written["ratio"], "f:0.500000");
    EXPECT_EQ(recorder->written["now"], "l:4102444800");
}

TEST_F(GameCoreUIFunctionsTest, BadArgumentsAreRefusedAndWriteNothing)
{
    auto recorder = ProbeView();
    // Each row gives a call and a part of the error message it must raise. The integer beyond 32
    // bits is refused instead of cut short, and its message names the function to use for it.
    const struct {
        const char* name;
        const char* call;
        const char* message;
    } rows[] = {
        {"a component that is no view", "GameCore.View.SetText(engine.GameObject.Find('Probe'):GetComponent('engine.Transform'), 'title', 'x')",
            "(view expected"},
        {"no view", "GameCore.View.SetText(nil, 'title', 'x')", "(view expected"},
        {"an integer beyond 32 bits", "GameCore.View.SetVariable(View, 'title', 'n', 4102444800)", "SetUnixSeconds"},
        {"a table value", "GameCore.View.SetVariable(View, 'title', 'n', {})", "(string or number expected)"},
        {"a fractional time", "GameCore.View.SetUnixSeconds(View, 'title', 'now', 1.5)", "(integer expected"},
        {"a function as open argument", "GameCore.UIManager.OpenView('A', print)", "(nil, boolean, number or string expected)"},
    };
    // Numbers the modules bad0.lua, bad1.lua and so on, so that each row loads under a name of its
    // own.
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The first line of each script sets the global View that most rows pass as their first
        // argument.
        const std::string code = "View = engine.GameObject.Find('Probe'):GetComponent('GameCore.UIViewBase')\n"
            + std::string(row.call);
        // Caught by hand so that the message can be checked too, and a call that raises nothing is
        // reported as a failure.
        try {
            Load("bad" + std::to_string(index++) + ".lua", code);
            ADD_FAILURE() << "no error";
        } catch (const ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(row.message), std::string::npos) << e.what();
        }
    }
    // One recorder serves all rows, so this single check covers every refused call.
    EXPECT_FALSE(recorder->text);
    EXPECT_TRUE(recorder->written.empty());
}

} // namespace
} // namespace GameCore::testing
