#pragma once
// Engine-internal: the one way host functions are handed to scripts. A host function is plain
// C++ (int Fn(lua_State*), returning its result count) that reports bad input by throwing; the
// entry below runs it under a Sandbox::HostScope and turns what it throws into a Lua error only
// after every C++ object of the call is gone, so a script error never skips a destructor.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <lua.hpp>

#include "engine/interpreter/HostCall.h"
#include "engine/interpreter/Sandbox.h"

namespace engine::interpreter::detail {

// Bad arguments or a refused request from a script; becomes the script's error message.
using HostError = engine::interpreter::HostError;

using HostFn = int (*)(lua_State*);

// Runs `fn`; on failure pushes the message and returns -1.
int RunHost(lua_State* L, HostFn fn);

// A failure is raised like luaL_error raises it: the calling script's place in front.
template<HostFn Fn> int HostEntry(lua_State* L)
{
    int results = RunHost(L, Fn);
    if (results >= 0)
        return results;
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    return lua_error(L);
}

// Argument checks in the Lua wording ("bad argument #1 to 'engine.Log' (string expected, got nil)").
std::string_view CheckString(lua_State* L, int index, const char* function);
std::int64_t CheckInteger(lua_State* L, int index, const char* function);
bool CheckBoolean(lua_State* L, int index, const char* function);
void CheckTable(lua_State* L, int index, const char* function);
[[noreturn]] void ArgumentError(lua_State* L, int index, const char* function, const char* expected);

} // namespace engine::interpreter::detail
