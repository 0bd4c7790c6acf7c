/*
 * Checks the two steps of loading a module: metadata is accepted or refused with a result code,
 * then the module text is checked against the record, compiled and run. Two tables drive most of
 * it, one with metadata variants and one with modules that must fail, and each row gets a fresh
 * engine from the fixture. The remaining tests cover repeated loads, the print function, and the
 * component types a module registers. Metadata has to be loaded before its module, since a refused
 * one leaves nothing to check against.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/ObjectDocument.h"
#include "engine/json/Json.h"
#include "tests/engine/interpreter/InterpreterFixture.h"

namespace engine::interpreter::testing {
namespace {

using engine::json::Json;

const char* const kModule = "Assets/Gameplay/main.lua";
const char* const kText = "engine.Log('main ran')";

// Goes through the serialized text and back to Json, so that a row can spoil one field of
// otherwise valid metadata. The digest is that of kText, which lets the accepted rows load the
// module afterwards.
Json MetadataJson(const std::vector<std::string>& hostApi)
{
    return engine::json::Parse(ModuleMetadata::Describe("test", {{kModule, kText}}, hostApi).Serialize());
}

// The metadata text of each row is signed by the trusted publisher, so the checks after the
// signature's are what the row shows.
struct MetadataCase {
    const char* name;
    // Unsigned; the test signs it just before loading.
    std::string text;
    MetadataMode mode;
    MetadataResult expected;
};

// Test names say which row failed; the row itself prints as its name.
void PrintTo(const MetadataCase& row, std::ostream* out) { *out << row.name; }

class MetadataChecks : public InterpreterFixture, public ::testing::WithParamInterface<MetadataCase> { };

TEST_P(MetadataChecks, GiveTheirResultCode)
{
    const MetadataCase& c = GetParam();
    // Names are compared instead of codes, so a failure prints words.
    EXPECT_EQ(
        MetadataResultName(Scripts().LoadMetadata(publisher_.Sign(c.text), c.mode)), MetadataResultName(c.expected));
    // Only OK metadata records anything a module can be checked against.
    if (c.expected == MetadataResult::OK) {
        EXPECT_NO_THROW(Scripts().LoadModule(kModule, kText));
        EXPECT_EQ(Logged("main ran"), 1);
    } else {
        // A refusal is reported by the result code and exactly one warning, not by an exception.
        // The module load after it does throw, because no record was kept.
        EXPECT_EQ(log_.Count(LogType::Warning), 1);
        EXPECT_THROW(Scripts().LoadModule(kModule, kText), ScriptError);
    }
}

std::vector<MetadataCase> MetadataCases()
{
    // The rows are built while the tests are being registered, before any fixture exists, so this
    // static call has to work without an engine.
    const std::vector<std::string> host = Interpreter::HostApi();
    // A shorter list stands for an older host. SuperSet accepts it, because the present host still
    // has all three functions; Consistent wants the same list and reports HostApiMismatch. The
    // host must offer at least three functions for this.
    const std::vector<std::string> older(host.begin(), host.begin() + 3);
    std::vector<std::string> newer = host;
    // One function the host lacks is enough for MissingHostApi, even in the more lenient mode.
    newer.push_back("engine.Teleport");
    Json wrongTag = MetadataJson(host);
    wrongTag["format"] = "something else";
    Json version3 = MetadataJson(host);
    version3["version"] = 3;
    Json badDigest = MetadataJson(host);
    // A SHA-256 digest written in hex has 64 digits, so three are malformed.
    badDigest["modules"][0]["sha256"] = "ABC";
    Json twice = MetadataJson(host);
    // The copy has the same digest, yet a name may appear only once within one metadata text.
    // Loading the same metadata twice, by contrast, is accepted.
    twice["modules"].push_back(twice["modules"][0]);
    Json noApi = MetadataJson(host);
    noApi.erase("hostApi");
    const auto text = [](const Json& j) { return engine::json::WriteCompact(j); };
    return {
        {"superSetOfTheSameHost", text(MetadataJson(host)), MetadataMode::SuperSet, MetadataResult::OK},
        {"superSetOfAnOlderHost", text(MetadataJson(older)), MetadataMode::SuperSet, MetadataResult::OK},
        {"consistentWithTheSameHost", text(MetadataJson(host)), MetadataMode::Consistent, MetadataResult::OK},
        {"consistentWithAnOlderHost", text(MetadataJson(older)), MetadataMode::Consistent,
            MetadataResult::HostApiMismatch},
        {"madeForANewerHost", text(MetadataJson(newer)), MetadataMode::SuperSet, MetadataResult::MissingHostApi},
        {"notJson", "{{", MetadataMode::SuperSet, MetadataResult::BadFormat},
        {"empty", "", MetadataMode::SuperSet, MetadataResult::BadFormat},
        {"wrongFormatTag", text(wrongTag), MetadataMode::SuperSet, MetadataResult::BadFormat},
        {"laterVersion", text(version3), MetadataMode::SuperSet, MetadataResult::UnsupportedVersion},
        {"malformedDigest", text(badDigest), MetadataMode::SuperSet, MetadataResult::BadFormat},
        {"moduleNamedTwice", text(twice), MetadataMode::SuperSet, MetadataResult::BadFormat},
        {"noHostApi", text(noApi), MetadataMode::SuperSet, MetadataResult::BadFormat},
        {"invalidMode", text(MetadataJson(host)), static_cast<MetadataMode>(7), MetadataResult::InvalidMode},
    };
}

// The row names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, MetadataChecks, ::testing::ValuesIn(MetadataCases()),
    [](const auto& row) { return std::string(row.param.name); });

using ModuleLoad = InterpreterFixture;

TEST_F(ModuleLoad, ConflictingMetadataIsRefusedAndTheFirstRecordStays)
{
    ASSERT_EQ(Scripts().LoadMetadata(MetadataFor(kModule, kText), MetadataMode::SuperSet), MetadataResult::OK);
    // The same module with the same digest is no conflict, so a repeated load is harmless.
    EXPECT_EQ(Scripts().LoadMetadata(MetadataFor(kModule, kText), MetadataMode::SuperSet), MetadataResult::OK);
    EXPECT_EQ(Scripts().LoadMetadata(MetadataFor(kModule, "engine.Log('other')"), MetadataMode::SuperSet),
        MetadataResult::ConflictingModule);
    EXPECT_NO_THROW(Scripts().LoadModule(kModule, kText));
    // The refused metadata must not have replaced the record: this text still fails against the
    // first digest.
    EXPECT_THROW(Scripts().LoadModule(kModule, "engine.Log('other')"), ScriptError);
}

struct RefusalCase {
    const char* name;
    std::string metadataText; // empty: no metadata loaded
    // May differ from metadataText, which is how a row makes the digest check fail.
    std::string moduleText;
    ScriptErrorKind kind;
    // Looked for anywhere in the error message, next to the module name.
    const char* messagePart;
};

// Test names say which row failed; the row itself prints as its name.
void PrintTo(const RefusalCase& row, std::ostream* out) { *out << row.name; }

class ModuleRefusals : public InterpreterFixture, public ::testing::WithParamInterface<RefusalCase> { };

TEST_P(ModuleRefusals, NameTheModuleAndRunNothing)
{
    const RefusalCase& c = GetParam();
    if (!c.metadataText.empty()) {
        // The record describes metadataText, while the load below uses moduleText. Where the two
        // are equal, the digest matches and the failure comes from compiling or running.
        ASSERT_EQ(
            Scripts().LoadMetadata(MetadataFor(kModule, c.metadataText), MetadataMode::SuperSet), MetadataResult::OK);
    }
    try {
        Scripts().LoadModule(kModule, c.moduleText);
        FAIL() << "the module loaded";
    } catch (const ScriptError& e) {
        EXPECT_EQ(ScriptErrorKindName(e.Kind()), ScriptErrorKindName(c.kind));
        EXPECT_NE(std::string(e.what()).find(kModule), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
    }
    // Logged compares whole messages, so this counts exactly the line the row's script would
    // write.
    EXPECT_EQ(Logged("ran"), 0);
    // A failed load must not leave the module findable, even when its code had already begun to
    // run, as in the budget row.
    EXPECT_EQ(Scripts().FindModule(kModule), nullptr);
}

// The rows follow the stages of a load: no record, a digest that differs, text that does not
// compile, a binary chunk, and a loop that uses up the instruction budget. The binary chunk is
// refused although its digest matches.
INSTANTIATE_TEST_SUITE_P(Table, ModuleRefusals,
    ::testing::Values(RefusalCase {"noMetadata", "", "engine.Log('ran')", ScriptErrorKind::Refused, "no loaded"},
        RefusalCase {"textChanged", "engine.Log('ran')", "engine.Log('ran') engine.Log('more')",
            ScriptErrorKind::Refused, "does not match"},
        RefusalCase {"doesNotCompile", "engine.Log('ran'", "engine.Log('ran'", ScriptErrorKind::Compile, "main.lua"},
        RefusalCase {"binaryChunk", "\x1bLuaT", "\x1bLuaT", ScriptErrorKind::Compile, "binary"},
        RefusalCase {"overBudget", "while true do end engine.Log('ran')", "while true do end engine.Log('ran')",
            ScriptErrorKind::InstructionBudget, "instruction budget"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ModuleLoad, TheSameTextIsRunOnce)
{
    const ModuleInfo& first = Load(kModule, kText);
    const ModuleInfo& again = Scripts().LoadModule(kModule, kText);
    // The same object comes back, not an equal copy, and the log count shows that the text did not
    // run again.
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(Logged("main ran"), 1);
    EXPECT_EQ(first.sha256, ModuleMetadata::Digest(kText));
}

TEST_F(ModuleLoad, PrintWritesToTheEngineLog)
{
    Load(kModule, "print('a', 1, nil, true)");
    // Arguments are joined by tabs and nil is written out, as Lua's own print does.
    EXPECT_EQ(Logged("a\t1\tnil\ttrue"), 1);
}

TEST_F(ModuleLoad, AModuleThatFailsLeavesNoWorkingTypesBehind)
{
    // The registration succeeds before the error is raised, so the type is half set up when the
    // load fails.
    const std::string text = "local C = engine.RegisterComponent('Gameplay.Broken', {n = 1})\n"
                             "function C:Awake() engine.Log('awake') end\n"
                             "error('late failure')";
    EXPECT_THROW(Load(kModule, text), ScriptError);
    auto object
        = ObjectDocument::Instantiate(Json::parse(R"({"name": "x", "components": [{"type": "Gameplay.Broken"}]})"));
    // An unusable component type does not stop the object from being created; the component's
    // Awake stays silent and one warning is logged.
    ASSERT_TRUE(object);
    Tick();
    EXPECT_EQ(Logged("awake"), 0);
    EXPECT_EQ(log_.Count(LogType::Warning), 1);
}

TEST_F(ModuleLoad, RecordsTheComponentTypesItDefines)
{
    const ModuleInfo& info
        = Load(kModule, "engine.RegisterComponent('Gameplay.A') engine.RegisterComponent('Gameplay.B', {speed = 1.5})");
    // The types are listed in the order of registration, and the table of fields may be left out,
    // as for Gameplay.A.
    EXPECT_EQ(info.componentTypes, (std::vector<std::string> {"Gameplay.A", "Gameplay.B"}));
}

} // namespace
} // namespace engine::interpreter::testing
