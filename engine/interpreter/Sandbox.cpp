/*
 * Runs Lua text in a state with limits on memory and instructions. Call sets the budgets when no
 * other call is running, then runs CallTrampoline under lua_pcall; the trampoline lets a prepare
 * callback push a function with its arguments and calls it. OpenLibraries builds a template table
 * in the registry, AddGlobal extends it, and Run gives each chunk its own copy as environment.
 * Allocate and CountHook apply the limits meanwhile, and a failed call leaves Call as a
 * ScriptError. HostScope records the thread that entered host code, so a nested Call continues
 * there.
 */
#include "engine/interpreter/Sandbox.h"

#include <cstdlib>
#include <limits>
#include <new>

#include <lua.hpp>

#include "engine/core/Log.h"
#include "engine/interpreter/ScriptError.h"
#include "engine/interpreter/detail/HostFunction.h"

namespace engine::interpreter {
namespace {

// The hook fires every this many instructions; a call that has spent its budget is stopped at
// its very next instruction (the interval drops to 1), so a script that catches the error with
// pcall cannot carry on.
constexpr int kHookInterval = 1000;
constexpr int kPrepareFailed = -2;

// Registry key of the table every new environment is copied from.
const char kTemplateKey = 0;

constexpr const char* kBaseFunctions[] = {"assert", "error", "getmetatable", "ipairs", "next", "pairs", "pcall",
    "rawequal", "rawget", "rawlen", "rawset", "select", "tonumber", "tostring", "type", "xpcall", "_VERSION"};
constexpr const char* kLibraries[] = {"coroutine", "table", "string", "math", "utf8"};

// Writes by the prelude: print goes to the engine log.
constexpr std::string_view kPrelude = R"lua(
local template, log = ...
local select, tostring, concat = select, tostring, table.concat
template.print = function(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[i] = tostring((select(i, ...)))
    end
    log(concat(parts, "\t"))
end
)lua";

// Pushes a copy of the table at `index`: raw entries, nested tables copied while depth > 1.
void CopyTable(lua_State* L, int index, int depth)
{
    index = lua_absindex(L, index);
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        if (depth > 1 && lua_type(L, -1) == LUA_TTABLE) {
            CopyTable(L, -1, depth - 1);
            lua_replace(L, -2);
        }
        // lua_next needs the key left on the stack, so the key is duplicated: new, key, value
        // becomes new, key, key, value. lua_rawset takes the top two, and the remaining key drives
        // the next step.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -4);
    }
}

int HostPrint(lua_State* L)
{
    Log::Info(detail::CheckString(L, 1, "print"));
    return 0;
}

int SafeSetMetatable(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TTABLE)
        detail::ArgumentError(L, 1, "setmetatable", "table");
    const int kind = lua_type(L, 2);
    if (kind != LUA_TNIL && kind != LUA_TTABLE)
        detail::ArgumentError(L, 2, "setmetatable", "nil or table");
    // Lua marks an object for finalisation when its metatable is set, and only if __gc is present
    // then, so this is the moment to look.
    if (kind == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        const bool finaliser = lua_rawget(L, 2) != LUA_TNIL;
        lua_pop(L, 1);
        if (finaliser)
            throw detail::HostError("setmetatable: __gc metamethods are not available in the sandbox");
    }
    if (luaL_getmetafield(L, 1, "__metatable") != LUA_TNIL)
        throw detail::HostError("cannot change a protected metatable");
    lua_settop(L, 2);
    lua_setmetatable(L, 1);
    return 1;
}

int SafeCollectGarbage(lua_State* L)
{
    // No argument means "collect", which is refused like every option but the two below.
    std::string_view option = "collect";
    if (!lua_isnoneornil(L, 1))
        option = detail::CheckString(L, 1, "collectgarbage");
    if (option == "count") {
        lua_pushnumber(L, static_cast<lua_Number>(lua_gc(L, LUA_GCCOUNT)) + lua_gc(L, LUA_GCCOUNTB) / 1024.0);
        return 1;
    }
    if (option == "isrunning") {
        lua_pushboolean(L, lua_gc(L, LUA_GCISRUNNING));
        return 1;
    }
    throw detail::HostError("collectgarbage: option '" + std::string(option)
        + "' is not available in the sandbox (the host runs the collector)");
}

// load(chunk [, chunkname [, mode [, env]]]) for text given as a string; the mode asked for is
// ignored (binary chunks are always refused) and the environment defaults to the caller's.
int SafeLoad(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TSTRING)
        throw detail::HostError("load: only text chunks given as strings are accepted in the sandbox");
    std::size_t length = 0;
    const char* text = lua_tolstring(L, 1, &length);
    std::string name = "=(load)";
    if (!lua_isnoneornil(L, 2))
        name = std::string(detail::CheckString(L, 2, "load"));
    // An env argument counts by position, so an explicit nil is used as given. The upvalue is the
    // environment that PushEnvironment stored.
    const int envIndex = lua_gettop(L) >= 4 ? 4 : lua_upvalueindex(1);
    if (luaL_loadbufferx(L, text, length, name.c_str(), "t") != LUA_OK) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    lua_pushvalue(L, envIndex);
    if (!lua_setupvalue(L, -2, 1))
        lua_pop(L, 1);
    return 1;
}

// Turns a C++ exception into a message on the Lua stack and returns normally, so the scope and the
// caught exception are gone before CallTrampoline raises the Lua error, which may jump past
// destructors.
int RunPrepare(lua_State* L, const Sandbox::Prepare& prepare)
{
    Sandbox::HostScope scope(L);
    try {
        return prepare(L);
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
    } catch (...) {
        lua_pushliteral(L, "unknown host error");
    }
    return kPrepareFailed;
}

} // namespace

Sandbox::Sandbox(InterpreterLimits limits) : limits_(limits)
{
    main_ = lua_newstate(&Sandbox::Allocate, this);
    if (!main_)
        throw std::bad_alloc();
    *static_cast<Sandbox**>(lua_getextraspace(main_)) = this;
    // CountHook finds its sandbox through the extra space, so that is filled first. New coroutines
    // get a copy of the main thread's extra space and inherit the hook of the thread that creates
    // them.
    lua_sethook(main_, &Sandbox::CountHook, LUA_MASKCOUNT, kHookInterval);
    thread_ = main_;
    try {
        OpenLibraries();
    } catch (...) {
        // No destructor runs for an object whose constructor throws, so the state is closed here.
        lua_close(main_);
        throw;
    }
}

Sandbox::~Sandbox() { lua_close(main_); }

Sandbox& Sandbox::From(lua_State* L) { return **static_cast<Sandbox**>(lua_getextraspace(L)); }

Sandbox::HostScope::HostScope(lua_State* L)
    : sandbox_(Sandbox::From(L)), savedInHost_(sandbox_.inHost_), savedThread_(sandbox_.thread_)
{
    sandbox_.inHost_ = true;
    sandbox_.thread_ = L;
}

Sandbox::HostScope::~HostScope()
{
    sandbox_.inHost_ = savedInHost_;
    sandbox_.thread_ = savedThread_;
}

void* Sandbox::Allocate(void* ud, void* ptr, std::size_t oldSize, std::size_t newSize)
{
    auto& self = *static_cast<Sandbox*>(ud);
    // For a new block ptr is null and oldSize holds a type tag, not a size, so it counts as 0.
    const std::size_t old = ptr ? oldSize : 0;
    if (newSize == 0) {
        std::free(ptr);
        self.used_ -= old;
        return nullptr;
    }
    // Only growth is refused. With 1000 bytes in use, growing a block from 100 to 160 bytes
    // compares 1060 with the limit. On a null result Lua collects garbage and tries again before
    // it raises a memory error.
    if (newSize > old && self.MemoryCapped() && self.used_ - old + newSize > self.callMemoryLimit_)
        return nullptr;
    void* grown = std::realloc(ptr, newSize);
    if (!grown)
        return nullptr;
    self.used_ = self.used_ - old + newSize;
    return grown;
}

void Sandbox::CountHook(lua_State* L, lua_Debug*) { From(L).OnCount(L); }

void Sandbox::OnCount(lua_State* L)
{
    if (depth_ == 0)
        return;
    const int interval = lua_gethookcount(L);
    // The count belongs to the sandbox and not to a thread, so coroutines share it. At the normal
    // interval a budget of 50,000,000 is spent at the 50,000th firing.
    remaining_ -= interval;
    if (remaining_ > 0 && !exhausted_) {
        // A coroutine left at interval 1 by an earlier exhausted call goes back to the normal pace
        // here.
        if (interval != kHookInterval)
            lua_sethook(L, &Sandbox::CountHook, LUA_MASKCOUNT, kHookInterval);
        return;
    }
    exhausted_ = true;
    if (interval != 1)
        lua_sethook(L, &Sandbox::CountHook, LUA_MASKCOUNT, 1);
    luaL_error(
        L, "the instruction budget of %I instructions is spent", static_cast<lua_Integer>(limits_.instructionBudget));
}

int Sandbox::MessageHandler(lua_State* L)
{
    const char* message = nullptr;
    if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER)
        message = lua_tostring(L, 1);
    else if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
        message = lua_tostring(L, -1);
    else
        message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    // Level 1 leaves this handler out of the traceback. Call later splits the text at the heading
    // that luaL_traceback adds.
    luaL_traceback(L, L, message, 1);
    return 1;
}

int Sandbox::CallTrampoline(lua_State* L)
{
    // This runs under lua_pcall, so Lua errors raised while prepare pushes values are caught as
    // well. The pointer is read before the stack is cleared, and prepare starts on an empty stack.
    const auto* prepare = static_cast<const Prepare*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    const int arguments = RunPrepare(L, *prepare);
    if (arguments == kPrepareFailed)
        return lua_error(L);
    if (arguments == kNothingToCall)
        return 0;
    lua_call(L, arguments, 0);
    return 0;
}

void Sandbox::Call(std::string_view where, const Prepare& prepare)
{
    // A nested call stays on the running thread, which may be a coroutine and not main_.
    lua_State* L = depth_ > 0 ? thread_ : main_;
    const int base = lua_gettop(L);
    if (!lua_checkstack(L, 8))
        throw ScriptError(ScriptErrorKind::Memory, std::string(where), "the Lua stack cannot grow");
    lua_pushcfunction(L, &Sandbox::MessageHandler);
    lua_pushcfunction(L, &Sandbox::CallTrampoline);
    lua_pushlightuserdata(L, const_cast<Prepare*>(&prepare));

    const bool outer = depth_ == 0;
    const bool savedInHost = inHost_;
    const bool savedCompileFailed = compileFailed_;
    lua_State* savedThread = thread_;
    // Only the outermost call sets budgets, so nested calls spend from the same ones. headroom
    // keeps the sum from wrapping. With the default limits, 10 MiB in use gives a limit of 74 MiB,
    // and 230 MiB in use gives 256 MiB, not 294.
    if (outer) {
        remaining_ = limits_.instructionBudget;
        exhausted_ = false;
        const std::size_t headroom = std::numeric_limits<std::size_t>::max() - used_;
        callMemoryLimit_ = std::min(limits_.memoryLimit, used_ + std::min(limits_.memoryPerCall, headroom));
    }
    ++depth_;
    inHost_ = false;
    thread_ = L;
    // Cleared for this call and restored afterwards, so a compile failure in a nested call does
    // not decide the error kind of the outer one.
    compileFailed_ = false;
    const int status = lua_pcall(L, 1, 0, base + 1);
    --depth_;
    inHost_ = savedInHost;
    thread_ = savedThread;
    const bool compileFailed = compileFailed_;
    compileFailed_ = savedCompileFailed;
    const bool exhausted = exhausted_;
    if (outer) {
        exhausted_ = false;
        lua_sethook(main_, &Sandbox::CountHook, LUA_MASKCOUNT, kHookInterval);
    }
    if (status == LUA_OK) {
        lua_settop(L, base);
        return;
    }
    std::size_t length = 0;
    const char* raw = lua_tolstring(L, -1, &length);
    std::string text = raw ? std::string(raw, length) : std::string("(no message)");
    lua_settop(L, base);

    std::string traceback;
    if (auto at = text.find("\nstack traceback:"); at != std::string::npos) {
        traceback = text.substr(at + 1);
        text.resize(at);
    }
    ScriptErrorKind kind = ScriptErrorKind::Runtime;
    if (status == LUA_ERRMEM) {
        kind = ScriptErrorKind::Memory;
    } else if (compileFailed) {
        kind = ScriptErrorKind::Compile;
        traceback.clear();
    } else if (exhausted) {
        kind = ScriptErrorKind::InstructionBudget;
    }
    throw ScriptError(kind, std::string(where), std::move(text), std::move(traceback));
}

void Sandbox::PushChunk(lua_State* L, std::string_view chunkName, std::string_view text, int envIndex)
{
    envIndex = lua_absindex(L, envIndex);
    // The @ marks the name as a file name, so messages start like main.lua:3: and not like [string
    // "..."]:3:.
    const std::string name = "@" + std::string(chunkName);
    if (luaL_loadbufferx(L, text.data(), text.size(), name.c_str(), "t") != LUA_OK) {
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        // RunPrepare reduces the exception below to its text, so this flag is what tells Call that
        // the error was a compile error.
        compileFailed_ = true;
        throw ScriptError(ScriptErrorKind::Compile, std::string(chunkName), std::move(message));
    }
    lua_pushvalue(L, envIndex);
    if (!lua_setupvalue(L, -2, 1))
        lua_pop(L, 1);
}

void Sandbox::PushEnvironment(lua_State* L)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kTemplateKey);
    // Depth 3 copies the template, its library tables and one level of tables inside those; deeper
    // tables would be shared between environments.
    CopyTable(L, -1, 3);
    lua_remove(L, -2);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "_G");
    // load keeps this environment as its upvalue, so text loaded by a chunk sees that chunk's
    // globals by default.
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, &detail::HostEntry<SafeLoad>, 1);
    lua_setfield(L, -2, "load");
}

// Only environments made afterwards contain the global, so this must come before the Run that
// needs it. push must leave exactly one value on the stack.
void Sandbox::AddGlobal(std::string_view name, const std::function<void(lua_State*)>& push)
{
    const std::string key(name);
    Call("sandbox setup", [&](lua_State* L) {
        lua_rawgetp(L, LUA_REGISTRYINDEX, &kTemplateKey);
        push(L);
        lua_setfield(L, -2, key.c_str());
        lua_pop(L, 1);
        return kNothingToCall;
    });
}

void Sandbox::Run(std::string_view chunkName, std::string_view text)
{
    Call(chunkName, [&](lua_State* L) {
        PushEnvironment(L);
        PushChunk(L, chunkName, text, -1);
        lua_remove(L, -2);
        return 0;
    });
}

void Sandbox::OpenLibraries()
{
    Call("sandbox setup", [](lua_State* L) {
        luaL_requiref(L, "_G", luaopen_base, 1);
        luaL_requiref(L, LUA_COLIBNAME, luaopen_coroutine, 1);
        luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
        luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
        luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
        luaL_requiref(L, LUA_UTF8LIBNAME, luaopen_utf8, 1);
        lua_settop(L, 0);

        // Strings share one metatable whose __index is the real string table; scripts must not
        // reach it through getmetatable("").
        lua_pushliteral(L, "");
        lua_getmetatable(L, -1);
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");
        lua_settop(L, 0);

        lua_newtable(L);
        for (const char* name : kBaseFunctions) {
            lua_getglobal(L, name);
            lua_setfield(L, -2, name);
        }
        for (const char* name : kLibraries) {
            lua_getglobal(L, name);
            CopyTable(L, -1, 1);
            lua_remove(L, -2);
            lua_setfield(L, -2, name);
        }
        lua_getfield(L, -1, "string");
        lua_pushnil(L);
        lua_setfield(L, -2, "dump");
        lua_pop(L, 1);
        lua_pushcfunction(L, &detail::HostEntry<SafeSetMetatable>);
        lua_setfield(L, -2, "setmetatable");
        lua_pushcfunction(L, &detail::HostEntry<SafeCollectGarbage>);
        lua_setfield(L, -2, "collectgarbage");
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kTemplateKey);
        return kNothingToCall;
    });
    // This is a separate call because the template must already be in the registry. The chunk is
    // moved below the template, so its arguments are the template and HostPrint, in the order the
    // prelude unpacks them. The template also serves as the chunk's environment.
    Call("sandbox prelude", [this](lua_State* L) {
        lua_rawgetp(L, LUA_REGISTRYINDEX, &kTemplateKey);
        PushChunk(L, "sandbox prelude", kPrelude, -1);
        lua_insert(L, -2);
        lua_pushcfunction(L, &detail::HostEntry<HostPrint>);
        return 2;
    });
}

} // namespace engine::interpreter
