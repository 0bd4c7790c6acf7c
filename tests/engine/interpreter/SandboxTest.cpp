/*
 * Runs short Lua chunks through Sandbox and checks what they can reach, how much they may use and
 * how their failures read. A table of escape attempts feeds one parameterised test: each row's
 * chunk goes into a new Sandbox, the ScriptError it raises is kept, and its kind and message are
 * compared with the row. The plain tests that follow look at what a single chunk cannot show, such
 * as globals or memory carried over to the next call, and at the parts of an error that the table
 * does not cover.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <optional>
#include <string>

#include "engine/interpreter/Sandbox.h"
#include "engine/interpreter/ScriptError.h"

namespace engine::interpreter {
namespace {

// One call gets 2,000,000 instructions and 8 MiB, the whole state 32 MiB. An endless loop
// therefore ends in an error instead of hanging the test. Chunks that are expected to succeed
// under these limits have to fit them as well.
InterpreterLimits SmallLimits()
{
    InterpreterLimits limits;
    limits.instructionBudget = 2'000'000;
    limits.memoryPerCall = 8u << 20;
    limits.memoryLimit = 32u << 20;
    return limits;
}

struct EscapeCase {
    const char* name;
    const char* code;
    // nullopt: the chunk must run to its end (its asserts hold).
    std::optional<ScriptErrorKind> failure;
    const char* messagePart = "";
};

// Test names say which row failed; the row itself prints as its name.
void PrintTo(const EscapeCase& row, std::ostream* out) { *out << row.name; }

class SandboxEscapes : public ::testing::TestWithParam<EscapeCase> { };

TEST_P(SandboxEscapes, AreRefusedWithAClearError)
{
    const EscapeCase& c = GetParam();
    Sandbox sandbox(SmallLimits());
    std::optional<ScriptError> caught;
    try {
        sandbox.Run("escape.lua", c.code);
    } catch (const ScriptError& e) {
        // Copied because the checks run after the handler has ended; an optional left empty means
        // that the chunk finished.
        caught = e;
    }
    if (!c.failure) {
        EXPECT_FALSE(caught) << caught->what();
        return;
    }
    // Has to be fatal: the checks below dereference the optional.
    ASSERT_TRUE(caught) << "the chunk ran to its end";
    EXPECT_EQ(ScriptErrorKindName(caught->Kind()), ScriptErrorKindName(*c.failure)) << caught->what();
    // The chunk name must show in budget and memory failures too, not just in errors raised by Lua
    // code.
    EXPECT_NE(std::string(caught->what()).find("escape.lua"), std::string::npos) << caught->what();
    EXPECT_NE(std::string(caught->what()).find(c.messagePart), std::string::npos) << caught->what();

    // Whatever the chunk did, the state stays usable with a fresh budget.
    EXPECT_NO_THROW(sandbox.Run("after.lua", "local t = {} for i = 1, 1000 do t[i] = i end"));
}

const EscapeCase kEscapes[] = {
    {"io", "io.open('/etc/passwd')", ScriptErrorKind::Runtime, "global 'io'"},
    {"os", "os.execute('true')", ScriptErrorKind::Runtime, "global 'os'"},
    {"require", "require('socket')", ScriptErrorKind::Runtime, "global 'require'"},
    {"hiddenGlobals",
        "assert(package == nil and debug == nil and dofile == nil and loadfile == nil and loadstring == nil)",
        std::nullopt},
    {"binaryChunkIsRefused",
        "local f, err = load('\\27LuaT\\0\\25\\147') assert(f == nil and err:find('binary chunk'), err)", std::nullopt},
    {"binaryModeAskedIsIgnored", "local f = load('\\27Lua', 'x', 'b') assert(f == nil)", std::nullopt},
    {"nestedLoadSeesOnlyTheSandbox", "assert(load('return io')() == nil) x = 5 assert(load('return x')() == 5)",
        std::nullopt},
    {"loadFromReaderFunction", "load(function() return nil end)", ScriptErrorKind::Runtime, "only text chunks"},
    {"stringDump", "load(string.dump(function() end))", ScriptErrorKind::Runtime, "dump"},
    {"stringMetatableIsHidden", "getmetatable('').__index.upper = nil", ScriptErrorKind::Runtime, "boolean"},
    {"stringTableIsACopy", "string.upper = nil assert(('a'):upper() == 'A')", std::nullopt},
    {"collectgarbageStop", "collectgarbage('stop')", ScriptErrorKind::Runtime, "not available"},
    {"collectgarbageCollect", "collectgarbage()", ScriptErrorKind::Runtime, "not available"},
    {"collectgarbageCount", "assert(type(collectgarbage('count')) == 'number')", std::nullopt},
    {"finaliser", "setmetatable({}, {__gc = function() while true do end end})", ScriptErrorKind::Runtime, "__gc"},
    {"protectedMetatable", "local t = setmetatable({}, {__metatable = 'no'}) setmetatable(t, {})",
        ScriptErrorKind::Runtime, "protected"},
    {"infiniteLoop", "while true do end", ScriptErrorKind::InstructionBudget, "instruction budget"},
    {"loopThatCatchesTheBudgetError", "while true do pcall(function() while true do end end) end",
        ScriptErrorKind::InstructionBudget, "instruction budget"},
    {"loopInsideACoroutine", "coroutine.wrap(function() while true do end end)()", ScriptErrorKind::InstructionBudget,
        "instruction budget"},
    {"memoryBomb", "local t = {} for i = 1, 1e9 do t[i] = ('x'):rep(1024) .. i end", ScriptErrorKind::Memory},
    {"oneHugeString", "local s = string.rep('x', 1 << 30)", ScriptErrorKind::Memory},
    // The stack grows past the memory cap before it reaches its own limit.
    {"deepRecursion", "local function f(n) return 1 + f(n + 1) end f(1)", ScriptErrorKind::Memory},
    {"tableErrorObject", "error({})", ScriptErrorKind::Runtime, "table value"},
    {"doesNotCompile", "local = 1", ScriptErrorKind::Compile, "escape.lua:1"},
};

// GoogleTest takes the row's name as the test's suffix, so names must be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SandboxEscapes, ::testing::ValuesIn(kEscapes), [](const auto& row) { return std::string(row.param.name); });

TEST(Sandbox, ChunksDoNotShareTheirGlobalsOrLibraries)
{
    Sandbox sandbox;
    // One new global, one addition to a library and one removal from a library: the second chunk
    // checks each of them, and its call of table.insert would fail if the removal had lasted.
    sandbox.Run("first.lua", "shared = 1 string.extra = 2 table.insert = nil");
    EXPECT_NO_THROW(sandbox.Run("second.lua",
        "assert(shared == nil) assert(string.extra == nil) local t = {} table.insert(t, 1) assert(#t == 1)"));
}

TEST(Sandbox, RuntimeErrorsCarryTheLuaTraceback)
{
    Sandbox sandbox;
    try {
        sandbox.Run(
            "trace.lua", "local function inner() error('deep') end\nlocal function outer() inner() end\nouter()");
        FAIL() << "the chunk ran to its end";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.Kind(), ScriptErrorKind::Runtime);
        EXPECT_EQ(e.LuaMessage(), "trace.lua:1: deep");
        EXPECT_NE(e.LuaTraceback().find("stack traceback:"), std::string::npos);
        EXPECT_NE(e.LuaTraceback().find("outer"), std::string::npos) << e.LuaTraceback();
    }
}

TEST(Sandbox, MemoryIsGivenBackAfterAFailedCall)
{
    Sandbox sandbox(SmallLimits());
    const std::size_t before = sandbox.MemoryUsed();
    // Each string is stored in a table, so the collector cannot free them while the loop runs and
    // the call must hit a cap.
    EXPECT_THROW(sandbox.Run("bomb.lua", "local t = {} for i = 1, 1e9 do t[i] = ('y'):rep(512) .. i end"), ScriptError);
    // The garbage the bomb left is collectable; a later call may use its full allowance again.
    EXPECT_NO_THROW(sandbox.Run("big.lua", "local s = ('z'):rep(6 << 20)"));
    // The 6 MiB string may still await collection, so the bound leaves 16 MiB of room, half of the
    // state's limit.
    EXPECT_LT(sandbox.MemoryUsed(), before + (16u << 20));
}

} // namespace
} // namespace engine::interpreter
