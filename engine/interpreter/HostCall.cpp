/*
 * Reads a script's arguments off the Lua stack with type checks and pushes results onto the same
 * stack. The argument count is fixed at construction and the readers compare an index with it
 * first, so a pushed result is not taken for an argument. Each push also adds to the count that
 * Results reports.
 */
#include "engine/interpreter/HostCall.h"

#include <lua.hpp>

#include "engine/core/Component.h"
#include "engine/interpreter/detail/HostFunction.h"
#include "engine/interpreter/detail/ScriptRuntime.h"

namespace engine::interpreter {

HostCall::HostCall(lua_State* L, const std::string& function) : L_(L), function_(function), arguments_(lua_gettop(L))
{
}

bool HostCall::IsNil(int index) const { return Kind(index) == ValueKind::Nil; }

HostCall::ValueKind HostCall::Kind(int index) const
{
    // An index outside the arguments reads as nil, so trailing arguments may be left out; after
    // two arguments, a result lying at index 3 stays hidden too.
    if (index < 1 || index > arguments_)
        return ValueKind::Nil;
    switch (lua_type(L_, index)) {
    case LUA_TNONE:
    case LUA_TNIL:
        return ValueKind::Nil;
    case LUA_TBOOLEAN:
        return ValueKind::Boolean;
    case LUA_TNUMBER:
        // The stored form decides, not the value: 3 is Integer while 3.0 is Number.
        return lua_isinteger(L_, index) ? ValueKind::Integer : ValueKind::Number;
    case LUA_TSTRING:
        return ValueKind::String;
    default:
        return ValueKind::Other;
    }
}

void HostCall::Present(int index, const char* expected) const
{
    if (index > arguments_)
        throw HostError("bad argument #" + std::to_string(index) + " to '" + function_ + "' (" + expected
            + " expected, got no value)");
}

std::string_view HostCall::String(int index) const
{
    Present(index, "string");
    return detail::CheckString(L_, index, function_.c_str());
}

std::string_view HostCall::String(int index, std::size_t maxBytes) const
{
    const std::string_view text = String(index);
    if (text.size() > maxBytes)
        throw HostError("bad argument #" + std::to_string(index) + " to '" + function_ + "' (at most "
            + std::to_string(maxBytes) + " bytes expected, got " + std::to_string(text.size()) + ")");
    return text;
}

std::optional<std::string_view> HostCall::OptionalString(int index) const
{
    // Missing and nil both mean no value; anything else must pass String's check.
    if (IsNil(index))
        return std::nullopt;
    return String(index);
}

std::int64_t HostCall::Integer(int index) const
{
    Present(index, "integer");
    return detail::CheckInteger(L_, index, function_.c_str());
}

double HostCall::Number(int index) const
{
    Present(index, "number");
    int isNumber = 0;
    const lua_Number value = lua_tonumberx(L_, index, &isNumber);
    // lua_tonumberx also converts numeric strings, so the type test is what refuses "12".
    if (!isNumber || lua_type(L_, index) != LUA_TNUMBER)
        Refuse(index, "number");
    return static_cast<double>(value);
}

bool HostCall::Boolean(int index) const
{
    Present(index, "boolean");
    return detail::CheckBoolean(L_, index, function_.c_str());
}

engine::Component* HostCall::AnyComponent(int index, const char* expected) const
{
    Present(index, expected);
    // A component handle may carry either of two metatables; luaL_testudata returns null on a
    // mismatch instead of raising an error, so both can be tried.
    auto* handle = static_cast<detail::Handle*>(luaL_testudata(L_, index, detail::kComponentMeta));
    if (!handle)
        handle = static_cast<detail::Handle*>(luaL_testudata(L_, index, detail::kScriptMeta));
    if (!handle)
        Refuse(index, expected);
    // Casting a null pointer gives null, so a handle whose object is gone ends in the error below.
    auto* component = dynamic_cast<engine::Component*>(handle->object.Get());
    if (!component)
        throw HostError(function_ + ": the component has been destroyed");
    return component;
}

void HostCall::Refuse(int index, const char* expected) const
{
    detail::ArgumentError(L_, index, function_.c_str(), expected);
}

void HostCall::PushNil()
{
    lua_pushnil(L_);
    ++results_;
}

void HostCall::Push(bool value)
{
    lua_pushboolean(L_, value ? 1 : 0);
    ++results_;
}

void HostCall::Push(std::int64_t value)
{
    lua_pushinteger(L_, static_cast<lua_Integer>(value));
    ++results_;
}

void HostCall::Push(double value)
{
    lua_pushnumber(L_, static_cast<lua_Number>(value));
    ++results_;
}

void HostCall::Push(std::string_view value)
{
    lua_pushlstring(L_, value.data(), value.size());
    ++results_;
}

void HostCall::PushObject(Object* object)
{
    detail::ScriptRuntime::From(L_).PushObject(L_, object);
    ++results_;
}

std::string HostCall::Traceback() const
{
    // Level 1 leaves out the running host function itself. The text is copied before the pop,
    // since Lua may collect the string afterwards, and the pop keeps the trace from lying among
    // the results.
    luaL_traceback(L_, L_, nullptr, 1);
    std::size_t length = 0;
    const char* text = lua_tolstring(L_, -1, &length);
    std::string trace(text ? text : "", length);
    lua_pop(L_, 1);
    return trace;
}

} // namespace engine::interpreter
