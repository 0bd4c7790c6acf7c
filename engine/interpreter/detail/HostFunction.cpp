/*
 * Runs host functions for scripts and checks the arguments they read. A failed check throws
 * through ArgumentError; RunHost catches that and leaves the message on top of the Lua stack. Its
 * -1 cannot be mistaken for a result count, so the caller knows to raise the message.
 */
#include "engine/interpreter/detail/HostFunction.h"

namespace engine::interpreter::detail {

int RunHost(lua_State* L, HostFn fn)
{
    Sandbox::HostScope scope(L);
    try {
        return fn(L);
    } catch (const std::exception& e) {
        // Lua copies the text, so the message outlives the exception.
        lua_pushstring(L, e.what());
    } catch (...) {
        lua_pushliteral(L, "unknown host error");
    }
    return -1;
}

void ArgumentError(lua_State* L, int index, const char* function, const char* expected)
{
    throw HostError("bad argument #" + std::to_string(index) + " to '" + function + "' (" + expected + " expected, got "
        + luaL_typename(L, index) + ")");
}

std::string_view CheckString(lua_State* L, int index, const char* function)
{
    const int kind = lua_type(L, index);
    if (kind != LUA_TSTRING && kind != LUA_TNUMBER)
        ArgumentError(L, index, function, "string");
    std::size_t length = 0;
    // A number is converted in its stack slot: 5 becomes "5". The view points into Lua's string
    // and holds only while that value stays reachable.
    const char* text = lua_tolstring(L, index, &length);
    return {text, length};
}

std::int64_t CheckInteger(lua_State* L, int index, const char* function)
{
    int isInteger = 0;
    // 3.0 and "10" pass, 3.5 does not.
    const lua_Integer value = lua_tointegerx(L, index, &isInteger);
    if (!isInteger)
        ArgumentError(L, index, function, "integer");
    return value;
}

bool CheckBoolean(lua_State* L, int index, const char* function)
{
    if (lua_type(L, index) != LUA_TBOOLEAN)
        ArgumentError(L, index, function, "boolean");
    return lua_toboolean(L, index) != 0;
}

void CheckTable(lua_State* L, int index, const char* function)
{
    if (lua_type(L, index) != LUA_TTABLE)
        ArgumentError(L, index, function, "table");
}

} // namespace engine::interpreter::detail
