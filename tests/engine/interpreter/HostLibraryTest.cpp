/*
 * Checks host functions that C++ code registers for Lua modules: calling them, the errors for bad
 * arguments, and the rules for their names. A small probe library is registered first, then
 * modules loaded through the fixture call it and write what they got to the engine log, where the
 * tests look for it. The last test works on the registry alone, without an engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/interpreter/HostLibrary.h"
#include "tests/engine/interpreter/InterpreterFixture.h"

namespace engine::interpreter::testing {
namespace {

// Registers the probe library; each case runs in its own process, before its interpreter exists.
void RegisterProbe()
{
    // Arguments are counted from 1, as in Lua: Probe.Echo("a", 7) gives "a/7".
    HostLibrary::Register("Probe.Echo", [](HostCall& call) {
        call.Push(std::string(call.String(1)) + "/" + std::to_string(call.Integer(2)));
    });
    HostLibrary::Register("Probe.Things.Name", [](HostCall& call) {
        // Each Push adds one result, so the script receives two values. The count is tested before
        // the flag is read, so a call with one argument gives false instead of an argument error.
        call.Push(std::string_view(call.ComponentOf<Component>(1, "Component").GetTypeName()));
        call.Push(call.Count() > 1 && call.Boolean(2));
    });
    // The 4 is a limit in bytes: "abcde" is refused with "got 5".
    HostLibrary::Register("Probe.Things.Short", [](HostCall& call) { call.Push(call.String(1, 4)); });
}

using HostLibraryTest = InterpreterFixture;

TEST_F(HostLibraryTest, ModulesCallRegisteredFunctionsAndTheApiListsThem)
{
    RegisterProbe();
    Load("probe.lua", R"lua(
        engine.Log(Probe.Echo("a", 7))
        local go = engine.GameObject.Create("Holder")
        local name, flag = Probe.Things.Name(go:GetComponent("engine.Transform"), true)
        engine.Log(name .. " " .. tostring(flag))
    )lua");
    EXPECT_EQ(Logged("a/7"), 1);
    // Only part of the line is matched, so the check does not depend on what precedes Transform in
    // the type name.
    EXPECT_EQ(LoggedContaining("Transform true"), 1);

    const std::vector<std::string> api = Interpreter::HostApi();
    for (const char* name : {"Probe.Echo", "Probe.Things.Name", "Probe.Things.Short"})
        EXPECT_NE(std::find(api.begin(), api.end(), name), api.end()) << name;
}

TEST_F(HostLibraryTest, BadArgumentsAreTheScriptsErrorsInTheLuaWording)
{
    RegisterProbe();
    // `message` is compared as a part of the error text, so a row may stop early, as "not a
    // component" does before saying what was passed.
    struct Case {
        const char* name;
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"missing integer", "Probe.Echo('a')", "bad argument #2 to 'Probe.Echo' (integer expected, got no value)"},
        {"not a component", "Probe.Things.Name({})", "bad argument #1 to 'Probe.Things.Name' (Component expected"},
        {"too long", "Probe.Things.Short('abcde')",
            "bad argument #1 to 'Probe.Things.Short' (at most 4 bytes expected, got 5)"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row gets its own module name (bad0.lua, bad1.lua and so on), because metadata that
        // gives a known name a different text is refused as a conflict.
        const std::string module = "bad" + std::to_string(index++) + ".lua";
        try {
            Load(module, c.code);
            ADD_FAILURE() << "no error";
        } catch (const ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(HostLibraryTest, AComponentDestroyedBeforeTheCallIsRefused)
{
    RegisterProbe();
    // Awake keeps a component of another object and Update passes it to the host each frame. pcall
    // turns the host's error into a log line, so the script survives the failing call.
    Load("keep.lua", R"lua(
        local Keeper = engine.RegisterComponent("Gameplay.Keeper", {})
        function Keeper:Awake() self.kept = engine.GameObject.Create("Target"):GetComponent("engine.Transform") end
        function Keeper:Update()
            local ok, err = pcall(Probe.Things.Name, self.kept)
            engine.Log("call " .. tostring(ok) .. " " .. tostring(err))
        end
    )lua");
    Ref<GameObject> keeper = GameObject::Create("Keeper");
    ComponentRegistry::Find("Gameplay.Keeper")->Create(*keeper);
    Tick();
    EXPECT_EQ(LoggedContaining("call true"), 1);

    // The script still holds its reference after this. Two frames are ticked and at least one
    // failure is asked for, so the test does not fix the exact frame in which the destruction
    // shows.
    Object::Destroy(GameObject::Find("Target").Get());
    Tick(2);
    EXPECT_GE(LoggedContaining("call false"), 1);
    EXPECT_GE(LoggedContaining("Probe.Things.Name: the component has been destroyed"), 1);
}

TEST_F(HostLibraryTest, OneModuleCannotRewriteAnothersTables)
{
    RegisterProbe();
    Load("vandal.lua", "Probe.Things.Name = nil; Probe.Echo = nil");
    // The text ends in "true" only if Probe.Things.Name is still there, so one line covers the
    // nested table and the top one.
    Load("user.lua", "engine.Log(Probe.Echo('b', 1) .. tostring(Probe.Things.Name ~= nil))");
    EXPECT_EQ(Logged("b/1true"), 1);
}

TEST(HostLibraryNames, NamesThatWouldShadowTheEngineOrBeSharedAreRefused)
{
    const auto fn = [](HostCall&) { };
    // Among these are a name without a library, names inside the engine's and Lua's own tables,
    // one level more than the accepted Lib.A.B, an empty part and a part that starts with a digit.
    for (const char* name : {"Solo", "engine.Extra", "string.Extra", "Lib.A.B.C", "Lib..A", "Lib.1A", ""}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(HostLibrary::Register(name, fn), std::invalid_argument);
    }
    HostLibrary::Register("Lib.A.B", fn);
    // Lib.A is already the table that holds B, so it cannot be a function as well.
    EXPECT_THROW(HostLibrary::Register("Lib.A", fn), std::invalid_argument);
    EXPECT_THROW(HostLibrary::Register("Lib.Empty", HostLibrary::Function()), std::invalid_argument);
    HostLibrary::Register("Lib.A.B", fn); // replacing is fine
    // One entry is left: the refused names added nothing and the repeated registration replaced
    // the first. The count also needs a process in which no probe library was registered.
    EXPECT_EQ(HostLibrary::Entries().size(), 1u);
}

} // namespace
} // namespace engine::interpreter::testing
