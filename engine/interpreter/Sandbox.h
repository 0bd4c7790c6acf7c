#pragma once
// One sandboxed Lua 5.4 state. Scripts see only the safe part of the standard library (base
// functions, coroutine, table, string without dump, math, utf8): no io, os, package or debug, no
// dofile, loadfile or require, and `load` compiles text chunks given as strings only (never
// binary ones, whatever mode is asked for). `setmetatable` refuses __gc metamethods (finalisers
// would run outside every budgeted call), `collectgarbage` only answers "count" and "isrunning",
// and `getmetatable("")` gives nothing away. Each module runs in its own environment with its own
// copies of the library tables, so one module cannot rewrite another's `string` or `engine`.
//
// Every call from the host runs under the InterpreterLimits: an instruction budget counted by a
// hook, and a memory cap enforced by the state's allocator. A failure of any kind comes back as a
// ScriptError; nothing a script does unwinds into the host.
//
//   Sandbox sandbox;
//   sandbox.Run("check.lua", "assert(io == nil)");   // throws ScriptError on failure
//
// Host functions (engine/interpreter/detail/HostFunction.h) are plain C++ that may throw; they run
// with the memory cap lifted (they allocate only what their arguments size) and never run Lua
// code themselves except through Call.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/interpreter/InterpreterLimits.h"

struct lua_State;
struct lua_Debug;

namespace engine::interpreter {

class Sandbox {
public:
    // Returned by a Call preparation that pushed nothing to call.
    static constexpr int kNothingToCall = -1;
    using Prepare = std::function<int(lua_State*)>;

    explicit Sandbox(InterpreterLimits limits = {});
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    void SetLimits(const InterpreterLimits& limits) { limits_ = limits; }
    const InterpreterLimits& Limits() const { return limits_; }
    // Bytes the state holds now.
    std::size_t MemoryUsed() const { return used_; }

    // Compiles `text` as a text chunk named `chunkName` and runs it in a new environment.
    void Run(std::string_view chunkName, std::string_view text);

    // Runs `prepare` inside a protected call; it pushes a function and its arguments and returns
    // how many arguments it pushed (or kNothingToCall). The function is called under the budget
    // (shared with the enclosing call when there is one), its results dropped. `prepare` may
    // throw; it must not run Lua code. Throws ScriptError naming `where`.
    void Call(std::string_view where, const Prepare& prepare);

    // Compiles a text chunk named `chunkName`, then pushes it with its _ENV set to the table at
    // `envIndex`. Throws ScriptError(Compile) with the state left as it was. Inside a Call only.
    void PushChunk(lua_State* L, std::string_view chunkName, std::string_view text, int envIndex);
    // Pushes a new environment: fresh copies of the safe globals and libraries, `_G` itself and a
    // `load` that defaults to it. Inside a Call only.
    void PushEnvironment(lua_State* L);
    // Adds a global that every later environment gets (a table is copied two levels deep into
    // each). The value is pushed by `push`.
    void AddGlobal(std::string_view name, const std::function<void(lua_State*)>& push);

    lua_State* MainState() const { return main_; }
    // The sandbox a state (or one of its threads) belongs to.
    static Sandbox& From(lua_State* L);

    // Held by a host function while it runs: lifts the memory cap and remembers the Lua thread
    // that called it, which nested Calls then run on.
    class HostScope {
    public:
        explicit HostScope(lua_State* L);
        ~HostScope();
        HostScope(const HostScope&) = delete;
        HostScope& operator=(const HostScope&) = delete;

    private:
        Sandbox& sandbox_;
        bool savedInHost_;
        lua_State* savedThread_;
    };

private:
    static void* Allocate(void* ud, void* ptr, std::size_t oldSize, std::size_t newSize);
    static void CountHook(lua_State* L, lua_Debug* ar);
    static int MessageHandler(lua_State* L);
    static int CallTrampoline(lua_State* L);
    void OnCount(lua_State* L);
    bool MemoryCapped() const { return depth_ > 0 && !inHost_; }
    void OpenLibraries();

    InterpreterLimits limits_;
    lua_State* main_ = nullptr;
    std::size_t used_ = 0;
    std::size_t callMemoryLimit_ = 0;
    std::int64_t remaining_ = 0;
    int depth_ = 0;
    bool inHost_ = false;
    bool exhausted_ = false;
    bool compileFailed_ = false;
    lua_State* thread_ = nullptr;
};

} // namespace engine::interpreter
