/*
 * Ties engine objects and script classes to their Lua counterparts inside one sandbox. Class
 * tables and script instances are kept alive by registry references, whose numbers sit in
 * `classes_` and in each component. CallHook looks the class up by name on every call, so a
 * redefined class takes effect on existing instances. Host code that has only a lua_State gets
 * back to the runtime through From, which relies on the pointer the constructor stored.
 */
#include "engine/interpreter/detail/ScriptRuntime.h"

#include <algorithm>

#include <lua.hpp>

#include "engine/core/GameObject.h"
#include "engine/interpreter/LuaComponent.h"
#include "engine/interpreter/ScriptError.h"

namespace engine::interpreter::detail {
namespace {
// Only the address matters: it is a registry key no other code can collide with.
const char kRuntimeKey = 0;
}

ScriptRuntime::ScriptRuntime(const InterpreterLimits& limits) : sandbox_(limits)
{
    sandbox_.Call("interpreter setup", [this](lua_State* L) {
        lua_pushlightuserdata(L, this);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kRuntimeKey);
        return Sandbox::kNothingToCall;
    });
}

ScriptRuntime::~ScriptRuntime() = default;

void ScriptRuntime::Install() { InstallEngineLibrary(*this); }

ScriptRuntime& ScriptRuntime::From(lua_State* L)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kRuntimeKey);
    auto* runtime = static_cast<ScriptRuntime*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return *runtime;
}

void ScriptRuntime::DefineClass(lua_State* L, const std::shared_ptr<ScriptClass>& scriptClass, int tableIndex)
{
    // luaL_ref pops what it stores, so it gets a copy and the caller's table stays in place.
    lua_pushvalue(L, tableIndex);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    auto it = classes_.find(scriptClass->Name());
    if (it != classes_.end()) {
        // The new table is already referenced, so the old one can be let go.
        luaL_unref(L, LUA_REGISTRYINDEX, it->second.tableRef);
        it->second = {scriptClass, ref};
    } else {
        classes_.emplace(scriptClass->Name(), ClassEntry {scriptClass, ref});
    }
    if (loadingModule) {
        auto& types = loadingModule->componentTypes;
        // A chunk that defines the same class twice is credited with it once.
        if (std::find(types.begin(), types.end(), scriptClass->Name()) == types.end())
            types.push_back(scriptClass->Name());
    }
}

void ScriptRuntime::DropClass(const std::string& name)
{
    auto it = classes_.find(name);
    if (it == classes_.end())
        return;
    luaL_unref(sandbox_.MainState(), LUA_REGISTRYINDEX, it->second.tableRef);
    classes_.erase(it);
}

void ScriptRuntime::PushClass(lua_State* L, std::string_view name)
{
    auto it = classes_.find(name);
    if (it == classes_.end()) {
        lua_newtable(L);
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, it->second.tableRef);
}

void ScriptRuntime::PushObject(lua_State* L, Object* object)
{
    if (!object || object->IsDestroyed()) {
        lua_pushnil(L);
        return;
    }
    if (auto* script = dynamic_cast<LuaComponent*>(object)) {
        // Binding has to precede the push, and shared_from_this() needs this runtime to be owned
        // by a shared_ptr.
        if (!script->Runtime())
            script->BindRuntime(shared_from_this());
        PushInstance(L, *script);
        return;
    }
    const char* meta = dynamic_cast<GameObject*>(object) ? kGameObjectMeta : kComponentMeta;
    auto* handle = static_cast<Handle*>(lua_newuserdatauv(L, sizeof(Handle), 0));
    new (handle) Handle {Ref<Object>(object), nullptr};
    luaL_setmetatable(L, meta);
}

void ScriptRuntime::PushInstance(lua_State* L, LuaComponent& component)
{
    // A reference into the component: the assignment at the end is what makes later calls return
    // this same instance, with the fields the script stored on it.
    int& ref = component.InstanceRef();
    if (ref != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        return;
    }
    // The instance: a handle with one user value, the table of what the script stores on `self`.
    auto* handle = static_cast<Handle*>(lua_newuserdatauv(L, sizeof(Handle), 1));
    new (handle) Handle {Ref<Object>(&component), component.ClassPtr()};
    luaL_setmetatable(L, kScriptMeta);
    lua_newtable(L);
    lua_setiuservalue(L, -2, 1);
    // One copy goes to the registry, the other stays on the stack for the caller.
    lua_pushvalue(L, -1);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

void ScriptRuntime::ReleaseInstance(LuaComponent& component)
{
    int& ref = component.InstanceRef();
    if (ref == LUA_NOREF)
        return;
    luaL_unref(sandbox_.MainState(), LUA_REGISTRYINDEX, ref);
    // Without the reset, a later push would use a freed slot that Lua may have given to another
    // value.
    ref = LUA_NOREF;
}

void ScriptRuntime::CallHook(LuaComponent& component, const char* hook, std::optional<bool> argument)
{
    const std::string& name = component.Class().Name();
    try {
        sandbox_.Call(name + "." + hook, [&](lua_State* L) {
            luaL_getmetatable(L, kScriptMeta);
            lua_getfield(L, -1, "__dispatch");
            lua_remove(L, -2);
            PushInstance(L, component);
            PushClass(L, name);
            lua_pushstring(L, hook);
            // The count covers the arguments above the dispatch function: instance, class table
            // and hook name make 3, the optional boolean makes 4.
            if (!argument)
                return 3;
            lua_pushboolean(L, *argument);
            return 4;
        });
    } catch (const ScriptError& error) {
        LogScriptError(error);
    }
}

} // namespace engine::interpreter::detail
