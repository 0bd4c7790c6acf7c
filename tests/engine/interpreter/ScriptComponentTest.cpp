/*
 * Drives component types written in Lua through the engine's object lifecycle and checks what they
 * logged. A test loads a module whose engine.RegisterComponent calls add types to
 * ComponentRegistry, then creates objects from a JSON document or in code, and advances frames
 * with Tick. The scripts report through engine.Log, so the assertions mostly count log lines,
 * while Exceptions() holds the errors that hooks raised. Loading has to come before any document
 * or registry lookup that names a module's type. A parameterised test covers the registrations
 * that must make a module fail to load.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/GameObject.h"
#include "engine/core/ObjectDocument.h"
#include "engine/interpreter/LuaComponent.h"
#include "engine/json/Json.h"
#include "tests/engine/interpreter/InterpreterFixture.h"

namespace Native {
// A native component type outside the engine's namespace, which a module must not take over.
struct Probe : engine::Component { };
} // namespace Native

namespace engine::interpreter::testing {
namespace {

using engine::json::Json;

using ScriptComponents = InterpreterFixture;

// Logs every hook it gets, with the fields a document set.
const char* const kSpinner = R"lua(
local Spinner = engine.RegisterComponent("Gameplay.Spinner", {
    speed = 90.0, turns = 0, label = "spin", loud = false, target = engine.ObjectField,
})
for _, hook in ipairs({"Awake", "OnEnable", "Start", "Update", "OnDisable", "OnDestroy"}) do
    Spinner[hook] = function(self) engine.Log(self.label .. ":" .. hook) end
end
function Spinner:Update()
    self.turns = self.turns + 1
    self.seen = (self.seen or 0) + 1
    engine.Log(self.label .. ":Update " .. self.turns .. " " .. self.speed .. " " .. engine.Time.FrameCount())
end
function Spinner:Start()
    engine.Log(self.label .. ":Start target=" .. (self.target and self.target:GetName() or "none"))
end
)lua";

// Sets values that differ from the defaults in kSpinner, so a log line shows which of the two was
// used: speed 45.5 instead of 90.0, turns 10 instead of 0. The target 3 is the id of a child that
// appears later in the same document, so the reference can be resolved only once the children are
// known. Each call parses a new document, which a test may change freely.
Json SpinnerTemplate()
{
    return Json::parse(R"({
        "id": 1, "name": "Initializer",
        "components": [{"type": "Gameplay.Spinner", "id": 2,
                        "fields": {"speed": 45.5, "turns": 10, "label": "init", "target": 3}}],
        "children": [{"id": 3, "name": "Child"}]
    })");
}

TEST_F(ScriptComponents, ATemplateNamingAModuleTypeHandsControlToTheModule)
{
    // kSpinner first gives every hook a plain logging function in a loop and then replaces Update
    // and Start with longer ones, so those two log more than their names.
    Load("spinner.lua", kSpinner);
    Ref<GameObject> prefab = ObjectDocument::ReadTemplate(SpinnerTemplate());
    ASSERT_TRUE(prefab);
    Tick();
    EXPECT_TRUE(log_.entries.empty()) << "a template gets no lifecycle";

    // Awake and OnEnable are expected straight after this call, before another frame runs; Start
    // waits for the next Tick.
    Ref<GameObject> instance = Instantiate(*prefab);
    ASSERT_TRUE(instance);
    EXPECT_EQ(Logged("init:Awake"), 1);
    EXPECT_EQ(Logged("init:OnEnable"), 1);
    Tick(2);
    EXPECT_EQ(Logged("init:Start target=Child"), 1);
    // The line reads turns, speed, frame. The earlier Tick was frame 1, so these two are frames 2
    // and 3, and turns goes from the document's 10 to 11 and then 12.
    EXPECT_EQ(Logged("init:Update 11 45.5 2"), 1);
    EXPECT_EQ(Logged("init:Update 12 45.5 3"), 1);

    // What the script wrote lands in the serialized field, so documents and copies carry it.
    Ref<LuaComponent> spinner = instance->GetComponent<LuaComponent>();
    ASSERT_TRUE(spinner);
    // std::get throws if the field holds another type, so this also checks that the script's
    // addition left turns an integer.
    EXPECT_EQ(std::get<std::int64_t>(spinner->Values()[spinner->Class().FieldIndex("turns")]), 12);
    Json written = ObjectDocument::Write(*instance);
    // Index 1, although the template lists the spinner first: the written document has another
    // component before it.
    EXPECT_EQ(written["components"][1]["fields"]["turns"], 12);
    // Compared with the id written for the child and not with the template's 3, so the test does
    // not depend on which ids an instance gets.
    EXPECT_EQ(written["components"][1]["fields"]["target"], written["children"][0]["id"]);
    EXPECT_EQ(Exceptions().size(), 0u);
}

TEST_F(ScriptComponents, ADestroyedComponentGetsNoCallAfterwardsAndItsHandlesGoStale)
{
    // Killer keeps two kinds of reference: victim is a declared object field, kept is a plain Lua
    // field holding a component handle. After the destruction the declared field reads as nil,
    // while the handle remains a value whose IsAlive() returns false. Calling another method on it
    // raises an error, but reading an unknown field does not.
    Load("pair.lua", R"lua(
local Victim = engine.RegisterComponent("Gameplay.Victim")
function Victim:Update() engine.Log("victim update " .. engine.Time.FrameCount()) end
function Victim:OnDestroy() engine.Log("victim destroyed") end

local Killer = engine.RegisterComponent("Gameplay.Killer", {victim = engine.ObjectField})
function Killer:Update()
    local frame = engine.Time.FrameCount()
    if frame == 2 then
        self.kept = self.victim:GetComponent("Gameplay.Victim")
        engine.Destroy(self.victim)
    elseif frame == 3 then
        engine.Log("alive " .. tostring(self.kept:IsAlive()) .. " " .. tostring(self.victim))
        local ok, err = pcall(function() return self.kept:GetGameObject() end)
        engine.Log("call " .. tostring(ok) .. " " .. tostring(err))
        ok, err = pcall(function() return self.kept.anything end)
        engine.Log("read " .. tostring(ok))
    end
end
)lua");
    // The killer updates first (it comes first in the scene), so the victim is destroyed
    // mid-frame: it still updates in that frame, then never again.
    Ref<GameObject> scene = ObjectDocument::Instantiate(Json::parse(R"({
        "name": "Root",
        "children": [
            {"name": "Killer", "components": [{"type": "Gameplay.Killer", "fields": {"victim": 7}}]},
            {"id": 7, "name": "Victim", "components": [{"type": "Gameplay.Victim"}]}
        ]})"));
    ASSERT_TRUE(scene);
    Tick(4);
    EXPECT_EQ(Logged("victim update 1"), 1);
    EXPECT_EQ(Logged("victim update 2"), 1);
    EXPECT_EQ(Logged("victim update 3"), 0);
    EXPECT_EQ(Logged("victim update 4"), 0);
    EXPECT_EQ(Logged("victim destroyed"), 1);
    EXPECT_EQ(Logged("alive false nil"), 1);
    EXPECT_EQ(LoggedContaining("call false pair.lua:14: Component:GetGameObject: the component has been destroyed"), 1);
    EXPECT_EQ(Logged("read true"), 1);
    EXPECT_EQ(Exceptions().size(), 0u);
}

TEST_F(ScriptComponents, AFailingHookIsLoggedWithItsTracebackAndTheFrameGoesOn)
{
    // Steady is added last, behind a component that raises an error and one that loops until its
    // budget is gone. It can log in both frames only if a failing hook neither ends the frame nor
    // uses up the budget of the hooks after it.
    Load("faulty.lua", R"lua(
local Faulty = engine.RegisterComponent("Gameplay.Faulty")
local function explode() local t = nil return t.x end
function Faulty:Update() explode() end
local Steady = engine.RegisterComponent("Gameplay.Steady")
function Steady:Update() engine.Log("steady") end
local Spin = engine.RegisterComponent("Gameplay.Spin")
function Spin:Update() while true do end end
)lua");
    auto go = GameObject::Create("host");
    go->AddComponent(ComponentRegistry::Find("Gameplay.Faulty")->CreateInstance());
    go->AddComponent(ComponentRegistry::Find("Gameplay.Spin")->CreateInstance());
    go->AddComponent(ComponentRegistry::Find("Gameplay.Steady")->CreateInstance());
    Tick(2);
    EXPECT_EQ(Logged("steady"), 2);
    auto exceptions = Exceptions();
    // Two failing components over two frames make four entries. Within a frame they come in the
    // order the components were added, so entry 0 is Faulty and entry 1 is Spin.
    ASSERT_EQ(exceptions.size(), 4u);
    EXPECT_NE(exceptions[0].condition.find("Gameplay.Faulty.Update: faulty.lua:3: attempt to index a nil value"),
        std::string::npos)
        << exceptions[0].condition;
    // The error arises in the local function that Update calls, so the trace must reach below the
    // hook itself.
    EXPECT_NE(exceptions[0].stackTrace.find("explode"), std::string::npos) << exceptions[0].stackTrace;
    EXPECT_NE(
        exceptions[1].condition.find("Gameplay.Spin.Update: ran out of its instruction budget"), std::string::npos)
        << exceptions[1].condition;
}

TEST_F(ScriptComponents, MemoryKeptAcrossCallsIsCappedForTheWholeState)
{
    InterpreterLimits limits;
    limits.memoryPerCall = 4u << 20;
    // Counted from what the state already uses, so the libraries and the fixture's own data do not
    // eat into the 12 MiB left for the script.
    limits.memoryLimit = Scripts().GetSandbox().MemoryUsed() + (12u << 20);
    Scripts().SetLimits(limits);
    // The table kept is a local of the module and outlives each Update, so its strings cannot be
    // collected. One call keeps about 2 MiB, within the 4 MiB for a call, and only the sum over
    // several frames reaches the cap.
    Load("hoard.lua", R"lua(
local Hoard = engine.RegisterComponent("Gameplay.Hoard")
local kept = {}
function Hoard:Update()
    kept[#kept + 1] = string.rep("h", 2 << 20) .. #kept
    engine.Log("kept " .. #kept)
end
)lua");
    GameObject::Create("host")->AddComponent(ComponentRegistry::Find("Gameplay.Hoard")->CreateInstance());
    Tick(10);
    EXPECT_EQ(Logged("kept 1"), 1);
    // Eight strings would need 16 MiB, more than the 12 MiB allowed. The test fixes no exact frame
    // for the failure, only that it falls after the first string and before the eighth.
    EXPECT_EQ(Logged("kept 8"), 0);
    ASSERT_FALSE(Exceptions().empty());
    EXPECT_NE(Exceptions()[0].condition.find("ran out of its memory"), std::string::npos) << Exceptions()[0].condition;
}

TEST_F(ScriptComponents, ScriptsCreateObjectsAndComponentsThatShareOneInstance)
{
    // The field count is declared with an integer default and is type-checked on assignment; note
    // is undeclared and lives only in the Lua table. Finding note again through GetComponent,
    // together with rawequal, shows that both calls return the same table and not two wrappers of
    // one component.
    Load("maker.lua", R"lua(
local Part = engine.RegisterComponent("Gameplay.Part", {count = 0})
function Part:Awake() engine.Log("part awake on " .. self:GetGameObject():GetName()) end
local Maker = engine.RegisterComponent("Gameplay.Maker")
function Maker:Start()
    local go = engine.GameObject.Create("made", self:GetGameObject())
    local part = go:AddComponent("Gameplay.Part")
    part.count = 3
    part.note = "kept"
    local again = go:GetComponent("Gameplay.Part")
    engine.Log("same " .. tostring(rawequal(part, again)) .. " " .. again.count .. " " .. again.note)
    engine.Log("parent " .. go:GetParent():GetName() .. " found " .. tostring(engine.GameObject.Find("made") == go))
    local ok, err = pcall(function() part.count = "three" end)
    engine.Log("typed " .. tostring(ok) .. " " .. err)
    ok, err = pcall(function() go:AddComponent("Gameplay.Nothing") end)
    engine.Log("unknown " .. tostring(ok))
end
)lua");
    GameObject::Create("maker")->AddComponent(ComponentRegistry::Find("Gameplay.Maker")->CreateInstance());
    Tick();
    EXPECT_EQ(Logged("part awake on made"), 1);
    EXPECT_EQ(Logged("same true 3 kept"), 1);
    EXPECT_EQ(Logged("parent maker found true"), 1);
    EXPECT_EQ(Logged("unknown false"), 1);
    EXPECT_EQ(
        LoggedContaining("typed false maker.lua:13: the field Gameplay.Part.count takes an integer, got string"), 1);
    EXPECT_EQ(Exceptions().size(), 0u);
}

// The code is a whole module that must fail to load, and messagePart a piece of the resulting
// error text.
struct NameCase {
    const char* name;
    const char* code;
    const char* messagePart;
};

// Test names say which row failed; the row itself prints as its name.
void PrintTo(const NameCase& row, std::ostream* out) { *out << row.name; }

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class RegisterRefusals : public InterpreterFixture, public ::testing::WithParamInterface<NameCase> { };

TEST_P(RegisterRefusals, FailTheModule)
{
    // Gives the nativeType row a registered C++ type to collide with. The other rows do not use
    // it.
    ComponentRegistry::Register<Native::Probe>();
    try {
        Load("names.lua", GetParam().code);
        FAIL() << "the module loaded";
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().messagePart), std::string::npos) << e.what();
    }
}

// In badSegment the two dots enclose an empty segment. In otherFieldsLater the first registration
// is valid, and the second is refused because field a changes from an integer to a string.
INSTANTIATE_TEST_SUITE_P(Table, RegisterRefusals,
    ::testing::Values(NameCase {"noNamespace", "engine.RegisterComponent('Spinner')", "needs a namespace"},
        NameCase {"engineNamespace", "engine.RegisterComponent('engine.Spinner')", "belongs to the engine"},
        NameCase {"nativeType", "engine.RegisterComponent('Native.Probe')", "belongs to a native component type"},
        NameCase {"badSegment", "engine.RegisterComponent('Game..Play')", "not a namespace-qualified"},
        NameCase {"badDefault", "engine.RegisterComponent('Gameplay.T', {f = {}})", "needs a default"},
        NameCase {"otherFieldsLater",
            "engine.RegisterComponent('Gameplay.Twice', {a = 1}) engine.RegisterComponent('Gameplay.Twice', {a = 'x'})",
            "other serialized fields"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ScriptComponents, ADocumentWithAWrongFieldValueCreatesNothing)
{
    Load("spinner.lua", kSpinner);
    Json doc = SpinnerTemplate();
    // A string for an integer field. The error must surface before anything can be seen of the
    // document: no object to find by name and no Awake.
    doc["components"][0]["fields"]["turns"] = "ten";
    EXPECT_THROW(ObjectDocument::Instantiate(doc), SerializationError);
    EXPECT_FALSE(GameObject::Find("Initializer"));
    EXPECT_EQ(Logged("init:Awake"), 0);
}

} // namespace
} // namespace engine::interpreter::testing
