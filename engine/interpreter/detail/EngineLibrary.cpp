// The `engine` table scripts see, and the methods of the handles it gives out. Every function
// reaches engine objects through the handles' weak references: a destroyed object is reported to
// the script as an error (IsAlive answers false), never touched.
#include <algorithm>
#include <cctype>

#include <lua.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/interpreter/HostLibrary.h"
#include "engine/interpreter/LuaComponent.h"
#include "engine/interpreter/detail/DottedName.h"
#include "engine/interpreter/detail/HostFunction.h"
#include "engine/interpreter/detail/ScriptRuntime.h"

namespace engine::interpreter::detail {
namespace {

// The value of engine.ObjectField: marks a serialized field that refers to a scene object.
const char kObjectFieldKey = 0;

struct Entry {
    const char* name;
    lua_CFunction function;
};

// The cast is right only because userdata under all three metatables hold a Handle. Anything else
// gives null without an error, which leaves the message to the caller.
Handle* TestHandle(lua_State* L, int index)
{
    for (const char* meta : {kGameObjectMeta, kComponentMeta, kScriptMeta})
        if (auto* handle = static_cast<Handle*>(luaL_testudata(L, index, meta)))
            return handle;
    return nullptr;
}

// Tells two failures apart: an argument of another type, and a handle whose weak reference no
// longer yields an object. ArgumentError must not return, since the handle is dereferenced right
// after it.
GameObject* CheckGameObject(lua_State* L, int index, const char* function)
{
    auto* handle = static_cast<Handle*>(luaL_testudata(L, index, kGameObjectMeta));
    if (!handle)
        ArgumentError(L, index, function, "GameObject");
    auto* go = dynamic_cast<GameObject*>(handle->object.Get());
    if (!go)
        throw HostError(std::string(function) + ": the GameObject has been destroyed");
    return go;
}

Component* CheckComponent(lua_State* L, int index, const char* function)
{
    auto* handle = static_cast<Handle*>(luaL_testudata(L, index, kComponentMeta));
    if (!handle)
        handle = static_cast<Handle*>(luaL_testudata(L, index, kScriptMeta));
    if (!handle)
        ArgumentError(L, index, function, "Component");
    auto* component = dynamic_cast<Component*>(handle->object.Get());
    if (!component)
        throw HostError(std::string(function) + ": the component has been destroyed");
    return component;
}

// Only nil or a missing argument means no object; a handle to a destroyed GameObject still throws
// instead of passing as no parent.
GameObject* OptionalGameObject(lua_State* L, int index, const char* function)
{
    return lua_isnoneornil(L, index) ? nullptr : CheckGameObject(L, index, function);
}

void PushObject(lua_State* L, Object* object) { ScriptRuntime::From(L).PushObject(L, object); }

// "Namespace.Type" or deeper; the engine's own namespace is not for modules.
void CheckTypeName(std::string_view name)
{
    // DottedNameParts gives 0 for "Gameplay..Spinner", 1 for "Spinner" and 2 for
    // "Gameplay.Spinner"; two or more pass.
    const std::size_t segments = DottedNameParts(name);
    if (segments == 0)
        throw HostError("engine.RegisterComponent: '" + std::string(name)
            + "' is not a namespace-qualified type name (such as Gameplay.GameInitializer)");
    if (segments < 2)
        throw HostError("engine.RegisterComponent: '" + std::string(name) + "' needs a namespace (such as Gameplay."
            + std::string(name) + ")");
    // The dot belongs to the test: "engineering.Motor" passes, while "engine.Motor" is refused.
    if (name.starts_with("engine."))
        throw HostError("engine.RegisterComponent: the namespace 'engine' belongs to the engine's own types");
}

// --- engine ---

int EngineLog(lua_State* L)
{
    Log::Info(CheckString(L, 1, "engine.Log"));
    return 0;
}

int EngineLogWarning(lua_State* L)
{
    Log::Warning(CheckString(L, 1, "engine.LogWarning"));
    return 0;
}

int EngineLogError(lua_State* L)
{
    Log::Error(CheckString(L, 1, "engine.LogError"));
    return 0;
}

// engine.RegisterComponent(name [, fields]) -> class table. A field's default gives its kind:
// boolean, integer, number (float), string, or engine.ObjectField (a scene object, nil by default).
int EngineRegisterComponent(lua_State* L)
{
    const char* function = "engine.RegisterComponent";
    const std::string name(CheckString(L, 1, function));
    CheckTypeName(name);
    std::vector<ScriptField> fields;
    if (!lua_isnoneornil(L, 2)) {
        CheckTable(L, 2, function);
        lua_pushnil(L);
        while (lua_next(L, 2) != 0) {
            // Has to come before lua_tostring, which would turn a number key into a string in
            // place and confuse the next lua_next.
            if (lua_type(L, -2) != LUA_TSTRING)
                throw HostError(std::string(function) + ": field names must be strings");
            std::string field = lua_tostring(L, -2);
            if (!IsIdentifier(field))
                throw HostError(std::string(function) + ": '" + field + "' is not a field name");
            ScriptValue value;
            switch (lua_type(L, -1)) {
            case LUA_TBOOLEAN:
                value = lua_toboolean(L, -1) != 0;
                break;
            case LUA_TNUMBER:
                // The Lua subtype fixes the field's kind: a default of 1 makes an integer field,
                // 1.0 a floating-point one.
                if (lua_isinteger(L, -1))
                    value = static_cast<std::int64_t>(lua_tointeger(L, -1));
                else
                    value = static_cast<double>(lua_tonumber(L, -1));
                break;
            case LUA_TSTRING:
                value = std::string(lua_tostring(L, -1));
                break;
            case LUA_TLIGHTUSERDATA:
                // Compares the address, so only engine.ObjectField matches; another light userdata
                // falls through to the error. The field's default is an empty reference.
                if (lua_touserdata(L, -1) == &kObjectFieldKey) {
                    value = Ref<GameObject>();
                    break;
                }
                [[fallthrough]];
            default:
                throw HostError(std::string(function) + ": field '" + field
                    + "' needs a default that is a boolean, an integer, a number, a string or engine.ObjectField");
            }
            fields.push_back({std::move(field), std::move(value)});
            lua_pop(L, 1);
        }
    }
    // lua_next visits keys in no fixed order, and Define compares fields by position, so without
    // sorting a reloaded module could be refused. Fields speed and name always end up as name at 0
    // and speed at 1.
    std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    std::shared_ptr<ScriptClass> made;
    try {
        made = ScriptClass::Define(name, std::move(fields));
    } catch (const std::invalid_argument& e) {
        throw HostError(std::string(function) + ": " + e.what());
    }
    // With the stack emptied, the class table lands at index 1, the position passed to DefineClass
    // below.
    lua_settop(L, 0);
    lua_newtable(L);
    // This second table becomes the class's metatable. Its __index is the component method table
    // taken from kComponentMeta, so a class without its own GetGameObject finds the engine's, and
    // a method the script defines under that name wins.
    lua_newtable(L);
    luaL_getmetatable(L, kComponentMeta);
    lua_getfield(L, -1, "__index");
    lua_remove(L, -2);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    ScriptRuntime::From(L).DefineClass(L, made, 1);
    return 1;
}

int EngineDestroy(lua_State* L)
{
    Handle* handle = TestHandle(L, 1);
    if (!handle)
        ArgumentError(L, 1, "engine.Destroy", "GameObject or Component");
    Object::Destroy(handle->object.Get());
    return 0;
}

// Both arguments are checked before anything is copied, so a bad parent leaves no stray object
// behind.
int EngineInstantiate(lua_State* L)
{
    GameObject* original = CheckGameObject(L, 1, "engine.Instantiate");
    GameObject* parent = OptionalGameObject(L, 2, "engine.Instantiate");
    PushObject(L, Instantiate(*original, parent ? &parent->GetTransform() : nullptr).Get());
    return 1;
}

// --- engine.Time ---

template<class T, T (*Read)()> int TimeReading(lua_State* L)
{
    // FrameCount reads an int and reaches Lua as an integer; the float and double readings become
    // Lua numbers of the float subtype. Since Read is a template argument, each instance has the
    // plain lua_CFunction signature.
    if constexpr (std::is_integral_v<T>)
        lua_pushinteger(L, Read());
    else
        lua_pushnumber(L, static_cast<lua_Number>(Read()));
    return 1;
}

// --- engine.GameObject ---

int GameObjectCreate(lua_State* L)
{
    const std::string name(CheckString(L, 1, "engine.GameObject.Create"));
    GameObject* parent = OptionalGameObject(L, 2, "engine.GameObject.Create");
    PushObject(L, (parent ? GameObject::Create(name, parent->GetTransform()) : GameObject::Create(name)).Get());
    return 1;
}

int GameObjectFind(lua_State* L)
{
    PushObject(L, GameObject::Find(CheckString(L, 1, "engine.GameObject.Find")).Get());
    return 1;
}

int GameObjectGetName(lua_State* L)
{
    const std::string& name = CheckGameObject(L, 1, "GameObject:GetName")->GetName();
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int GameObjectSetName(lua_State* L)
{
    GameObject* go = CheckGameObject(L, 1, "GameObject:SetName");
    go->SetName(std::string(CheckString(L, 2, "GameObject:SetName")));
    return 0;
}

// Does not use CheckGameObject or CheckComponent, because those throw for the destroyed object
// this has to answer false for.
int HandleIsAlive(lua_State* L)
{
    Handle* handle = TestHandle(L, 1);
    if (!handle)
        ArgumentError(L, 1, "IsAlive", "GameObject or Component");
    lua_pushboolean(L, handle->object.Get() != nullptr);
    return 1;
}

int GameObjectGetInstanceId(lua_State* L)
{
    lua_pushinteger(L, static_cast<lua_Integer>(CheckGameObject(L, 1, "GameObject:GetInstanceId")->GetInstanceId()));
    return 1;
}

int GameObjectSetActive(lua_State* L)
{
    GameObject* go = CheckGameObject(L, 1, "GameObject:SetActive");
    go->SetActive(CheckBoolean(L, 2, "GameObject:SetActive"));
    return 0;
}

int GameObjectActiveSelf(lua_State* L)
{
    lua_pushboolean(L, CheckGameObject(L, 1, "GameObject:ActiveSelf")->ActiveSelf());
    return 1;
}

int GameObjectActiveInHierarchy(lua_State* L)
{
    lua_pushboolean(L, CheckGameObject(L, 1, "GameObject:ActiveInHierarchy")->ActiveInHierarchy());
    return 1;
}

int GameObjectGetParent(lua_State* L)
{
    Transform* parent = CheckGameObject(L, 1, "GameObject:GetParent")->GetTransform().GetParent();
    PushObject(L, parent ? parent->GetGameObject().Get() : nullptr);
    return 1;
}

int GameObjectAddComponent(lua_State* L)
{
    GameObject* go = CheckGameObject(L, 1, "GameObject:AddComponent");
    const std::string name(CheckString(L, 2, "GameObject:AddComponent"));
    // ScriptClass::Define registers script classes in the same registry, so this one lookup serves
    // native and script types.
    const ComponentType* type = ComponentRegistry::Find(name);
    if (!type)
        throw HostError("GameObject:AddComponent: no component type is registered as '" + name + "'");
    Ref<Component> added(type->Create(*go));
    PushObject(L, added.Get());
    return 1;
}

int GameObjectGetComponent(lua_State* L)
{
    GameObject* go = CheckGameObject(L, 1, "GameObject:GetComponent");
    const std::string_view name = CheckString(L, 2, "GameObject:GetComponent");
    for (const auto& ref : go->GetAllComponents()) {
        Component* c = ref.Get();
        // Compares exact names and takes the first match in the object's component order; empty
        // references are skipped, and no match gives nil, not an error.
        if (c && c->GetTypeName() == name) {
            PushObject(L, c);
            return 1;
        }
    }
    lua_pushnil(L);
    return 1;
}

// --- components ---

int ComponentGetGameObject(lua_State* L)
{
    PushObject(L, CheckComponent(L, 1, "Component:GetGameObject")->GetGameObject().Get());
    return 1;
}

int ComponentGetTypeName(lua_State* L)
{
    const std::string name = CheckComponent(L, 1, "Component:GetTypeName")->GetTypeName();
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

Behaviour* CheckBehaviour(lua_State* L, const char* function)
{
    auto* behaviour = dynamic_cast<Behaviour*>(CheckComponent(L, 1, function));
    if (!behaviour)
        throw HostError(std::string(function) + ": the component has no enabled flag");
    return behaviour;
}

int ComponentIsEnabled(lua_State* L)
{
    lua_pushboolean(L, CheckBehaviour(L, "Component:IsEnabled")->IsEnabled());
    return 1;
}

int ComponentSetEnabled(lua_State* L)
{
    Behaviour* behaviour = CheckBehaviour(L, "Component:SetEnabled");
    behaviour->SetEnabled(CheckBoolean(L, 2, "Component:SetEnabled"));
    return 0;
}

// --- handles ---

int HandleCollect(lua_State* L)
{
    // Lua owns the memory block and frees it itself, so only the destructor runs here, releasing
    // what the Handle's C++ members hold.
    if (Handle* handle = TestHandle(L, 1))
        handle->~Handle();
    return 0;
}

// Compares what the handles refer to, not the userdata themselves; an operand that is no handle
// makes the answer false.
int HandleEquals(lua_State* L)
{
    Handle* a = TestHandle(L, 1);
    Handle* b = TestHandle(L, 2);
    lua_pushboolean(L, a && b && a->object == b->object);
    return 1;
}

int HandleToString(lua_State* L)
{
    Handle* handle = TestHandle(L, 1);
    // Kept when the object is gone, so printing a dead handle works instead of failing. A live
    // component gives text such as "Gameplay.Spinner on 'Cube'".
    std::string text = "(destroyed)";
    if (Object* object = handle ? handle->object.Get() : nullptr) {
        auto* component = dynamic_cast<Component*>(object);
        text = component ? component->GetTypeName() + " on '"
                + (component->GetGameObject() ? component->GetGameObject()->GetName() : std::string()) + "'"
                         : "GameObject '" + object->GetName() + "'";
    }
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// Script instances: `self.x` reads a serialized field, else what the script stored on self,
// else the class (methods, then the component methods).
int ScriptLookup(lua_State* L)
{
    auto* handle = static_cast<Handle*>(luaL_testudata(L, 1, kScriptMeta));
    if (!handle)
        ArgumentError(L, 1, "lookup", "script component");
    if (lua_type(L, 2) == LUA_TSTRING) {
        const std::string_view key = lua_tostring(L, 2);
        // Serialized fields come first, so a stored value or class method of the same name is not
        // reached. Keys that are not strings, such as self[1], skip this step.
        if (const int index = handle->scriptClass->FieldIndex(key); index >= 0) {
            // Field values live in the component and go with it. Values stored on self and class
            // methods are looked up without it, so self:IsAlive() still works on a destroyed
            // instance.
            auto* component = dynamic_cast<LuaComponent*>(handle->object.Get());
            if (!component)
                throw HostError(handle->scriptClass->Name() + " has been destroyed; its field '" + std::string(key)
                    + "' cannot be read");
            // The flag goes first because the value itself may be false, which the prelude could
            // not tell from a key that was not found.
            lua_pushboolean(L, 1);
            std::visit(
                [L](const auto& value) {
                    using M = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<M, bool>)
                        lua_pushboolean(L, value);
                    else if constexpr (std::is_same_v<M, std::int64_t>)
                        lua_pushinteger(L, value);
                    else if constexpr (std::is_same_v<M, double>)
                        lua_pushnumber(L, value);
                    else if constexpr (std::is_same_v<M, std::string>)
                        lua_pushlstring(L, value.data(), value.size());
                    else
                        PushObject(L, value.Get());
                },
                component->Values()[static_cast<std::size_t>(index)]);
            return 2;
        }
    }
    // User value 1 of the userdata is the table of whatever the script stored on this handle; raw
    // access keeps metamethods from running inside the host function.
    lua_getiuservalue(L, 1, 1);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, -2) != LUA_TNIL) {
        lua_pushboolean(L, 1);
        lua_insert(L, -2);
        return 2;
    }
    // Hands back false and the class, and the prelude does the final class lookup in Lua, where a
    // metamethod on the class may run. Only the top two values are returned, so the nil and the
    // table beneath are dropped.
    lua_pushboolean(L, 0);
    ScriptRuntime::From(L).PushClass(L, handle->scriptClass->Name());
    return 2;
}

// Reached for every assignment on a script instance, since userdata have no raw fields. A
// serialized field is stored in the component after a kind check; any other key goes to the
// handle's own table.
int ScriptAssign(lua_State* L)
{
    auto* handle = static_cast<Handle*>(luaL_testudata(L, 1, kScriptMeta));
    if (!handle)
        ArgumentError(L, 1, "assign", "script component");
    if (lua_type(L, 2) == LUA_TSTRING) {
        const std::string key = lua_tostring(L, 2);
        if (const int index = handle->scriptClass->FieldIndex(key); index >= 0) {
            auto* component = dynamic_cast<LuaComponent*>(handle->object.Get());
            const std::string place = handle->scriptClass->Name() + "." + key;
            if (!component)
                throw HostError(
                    handle->scriptClass->Name() + " has been destroyed; its field '" + key + "' cannot be written");
            // The alternative the slot holds is its declared kind, and each branch below writes
            // that same one. The FieldInfo callbacks rely on it, as their std::get throws for
            // another kind.
            ScriptValue& slot = component->Values()[static_cast<std::size_t>(index)];
            const auto wrong = [&](const char* expected) {
                throw HostError("the field " + place + " takes " + expected + ", got " + luaL_typename(L, 3));
            };
            if (std::holds_alternative<bool>(slot)) {
                if (lua_type(L, 3) != LUA_TBOOLEAN)
                    wrong("a boolean");
                slot = lua_toboolean(L, 3) != 0;
            } else if (std::holds_alternative<std::int64_t>(slot)) {
                int isInteger = 0;
                // A float with an exact integer value is taken, so 3.0 is stored as 3 and 3.5 is
                // refused. The type test keeps out the string "3", which lua_tointegerx would
                // convert.
                const lua_Integer value = lua_type(L, 3) == LUA_TNUMBER ? lua_tointegerx(L, 3, &isInteger) : 0;
                if (!isInteger)
                    wrong("an integer");
                slot = static_cast<std::int64_t>(value);
            } else if (std::holds_alternative<double>(slot)) {
                if (lua_type(L, 3) != LUA_TNUMBER)
                    wrong("a number");
                slot = static_cast<double>(lua_tonumber(L, 3));
            } else if (std::holds_alternative<std::string>(slot)) {
                if (lua_type(L, 3) != LUA_TSTRING)
                    wrong("a string");
                std::size_t length = 0;
                const char* text = lua_tolstring(L, 3, &length);
                slot = std::string(text, length);
            } else {
                if (lua_isnil(L, 3)) {
                    slot = Ref<GameObject>();
                } else {
                    // Another type fails here with the field's name. A destroyed GameObject passes
                    // this test and is refused by CheckGameObject below, which gets the field's
                    // name in place of a function name.
                    if (!luaL_testudata(L, 3, kGameObjectMeta))
                        wrong("a GameObject or nil");
                    slot = Ref<GameObject>(CheckGameObject(L, 3, place.c_str()));
                }
            }
            return 0;
        }
    }
    // Assigning nil removes the entry, after which reads fall back to the class. A function stored
    // here hides the class method for reads through this handle only.
    lua_getiuservalue(L, 1, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, -3);
    return 0;
}

// Takes the metatable and the two host functions as chunk arguments, in the order
// InstallEngineLibrary pushes them. __dispatch is an ordinary entry, not a metamethod Lua knows;
// it looks the hook up on the class, passes self and the arguments on, and does nothing if the
// class has no such hook. A function stored on self under a hook's name is therefore not called by
// it.
constexpr std::string_view kScriptPrelude = R"lua(
local meta, lookup, assign = ...
meta.__index = function(self, key)
    local found, value = lookup(self, key)
    if found then
        return value
    end
    return value[key]
end
meta.__newindex = assign
meta.__dispatch = function(self, class, hook, ...)
    local method = class[hook]
    if method ~= nil then
        return method(self, ...)
    end
end
)lua";

// Each row goes through HostEntry because the functions report failure by throwing, and a C++
// exception must not travel through Lua's C frames.
const Entry kEngineFunctions[] = {
    {"Log", &HostEntry<EngineLog>},
    {"LogWarning", &HostEntry<EngineLogWarning>},
    {"LogError", &HostEntry<EngineLogError>},
    {"RegisterComponent", &HostEntry<EngineRegisterComponent>},
    {"Destroy", &HostEntry<EngineDestroy>},
    {"Instantiate", &HostEntry<EngineInstantiate>},
};
const Entry kTimeFunctions[] = {
    {"DeltaTime", &HostEntry<TimeReading<float, &Time::DeltaTime>>},
    {"UnscaledDeltaTime", &HostEntry<TimeReading<float, &Time::UnscaledDeltaTime>>},
    {"TimeSinceStart", &HostEntry<TimeReading<float, &Time::TimeSinceStart>>},
    {"UnscaledTime", &HostEntry<TimeReading<float, &Time::UnscaledTime>>},
    {"RealtimeSinceStartup", &HostEntry<TimeReading<double, &Time::RealtimeSinceStartup>>},
    {"FrameCount", &HostEntry<TimeReading<int, &Time::FrameCount>>},
    {"TimeScale", &HostEntry<TimeReading<float, &Time::TimeScale>>},
};
const Entry kGameObjectStatics[] = {
    {"Create", &HostEntry<GameObjectCreate>},
    {"Find", &HostEntry<GameObjectFind>},
};
const Entry kGameObjectMethods[] = {
    {"GetName", &HostEntry<GameObjectGetName>},
    {"SetName", &HostEntry<GameObjectSetName>},
    {"IsAlive", &HostEntry<HandleIsAlive>},
    {"GetInstanceId", &HostEntry<GameObjectGetInstanceId>},
    {"SetActive", &HostEntry<GameObjectSetActive>},
    {"ActiveSelf", &HostEntry<GameObjectActiveSelf>},
    {"ActiveInHierarchy", &HostEntry<GameObjectActiveInHierarchy>},
    {"GetParent", &HostEntry<GameObjectGetParent>},
    {"AddComponent", &HostEntry<GameObjectAddComponent>},
    {"GetComponent", &HostEntry<GameObjectGetComponent>},
};
// Used for native component handles and, through the class metatable made in
// EngineRegisterComponent, for script instances as well.
const Entry kComponentMethods[] = {
    {"GetGameObject", &HostEntry<ComponentGetGameObject>},
    {"GetTypeName", &HostEntry<ComponentGetTypeName>},
    {"IsAlive", &HostEntry<HandleIsAlive>},
    {"IsEnabled", &HostEntry<ComponentIsEnabled>},
    {"SetEnabled", &HostEntry<ComponentSetEnabled>},
};

template<std::size_t N> void PushFunctions(lua_State* L, const Entry (&entries)[N])
{
    lua_createtable(L, 0, static_cast<int>(N));
    for (const Entry& entry : entries) {
        lua_pushcfunction(L, entry.function);
        lua_setfield(L, -2, entry.name);
    }
}

void NewHandleMetatable(lua_State* L, const char* name)
{
    luaL_newmetatable(L, name);
    // getmetatable on a handle then gives "locked" and not the table, so a script cannot fetch
    // __gc and run the destructor of a handle still in use.
    lua_pushliteral(L, "locked");
    lua_setfield(L, -2, "__metatable");
    // Lua marks an object for finalising when its metatable is set, so __gc has to be present
    // before the first handle is made.
    lua_pushcfunction(L, &HostEntry<HandleCollect>);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, &HostEntry<HandleEquals>);
    lua_setfield(L, -2, "__eq");
    lua_pushcfunction(L, &HostEntry<HandleToString>);
    lua_setfield(L, -2, "__tostring");
}

template<std::size_t N> void AddNames(std::vector<std::string>& out, const char* prefix, const Entry (&entries)[N])
{
    for (const Entry& entry : entries)
        out.push_back(std::string(prefix) + entry.name);
}

// --- libraries of the layers above ---

int CallRegistered(lua_State* L)
{
    // A single C function serves every registered entry, and the closure's upvalue says which. The
    // pointer is kept as it is, so the entries must stay at their addresses while the state lives.
    const auto* entry = static_cast<const HostLibrary::Entry*>(lua_touserdata(L, lua_upvalueindex(1)));
    HostCall call(L, entry->name);
    entry->function(call);
    return call.Results();
}

// Builds the global table `global` of the registered functions under it; a three-part name gets
// its middle table made on first use.
void PushRegisteredLibrary(lua_State* L, const std::string& global)
{
    lua_newtable(L);
    const int root = lua_gettop(L);
    for (const HostLibrary::Entry* entry : HostLibrary::Entries()) {
        // The added dot keeps "net" from matching "network.Send".
        if (!entry->name.starts_with(global + "."))
            continue;
        // For the global "net", "net.http.Get" leaves "http.Get", which splits into the table http
        // and the field Get.
        std::string field = entry->name.substr(global.size() + 1);
        const std::size_t dot = field.find('.');
        if (dot != std::string::npos) {
            const std::string middle = field.substr(0, dot);
            if (lua_getfield(L, root, middle.c_str()) != LUA_TTABLE) {
                lua_pop(L, 1);
                lua_newtable(L);
                lua_pushvalue(L, -1);
                lua_setfield(L, root, middle.c_str());
            }
            field = field.substr(dot + 1);
        }
        lua_pushlightuserdata(L, const_cast<HostLibrary::Entry*>(entry));
        lua_pushcclosure(L, &HostEntry<CallRegistered>, 1);
        // The table at -2 is the middle one for a three-part name, else the root.
        lua_setfield(L, -2, field.c_str());
        lua_settop(L, root);
    }
}

} // namespace

std::vector<std::string> HostApiNames()
{
    std::vector<std::string> names;
    AddNames(names, "engine.", kEngineFunctions);
    names.emplace_back("engine.ObjectField");
    AddNames(names, "engine.Time.", kTimeFunctions);
    AddNames(names, "engine.GameObject.", kGameObjectStatics);
    AddNames(names, "GameObject:", kGameObjectMethods);
    AddNames(names, "Component:", kComponentMethods);
    for (const HostLibrary::Entry* entry : HostLibrary::Entries())
        names.push_back(entry->name);
    std::sort(names.begin(), names.end());
    return names;
}

// The order matters: the metatables must exist before the prelude fills kScriptMeta, and globals
// reach only environments made after AddGlobal, so all of this has to run before the first module.
void InstallEngineLibrary(ScriptRuntime& runtime)
{
    Sandbox& sandbox = runtime.GetSandbox();
    sandbox.Call("engine library", [](lua_State* L) {
        NewHandleMetatable(L, kGameObjectMeta);
        PushFunctions(L, kGameObjectMethods);
        lua_setfield(L, -2, "__index");
        NewHandleMetatable(L, kComponentMeta);
        PushFunctions(L, kComponentMethods);
        lua_setfield(L, -2, "__index");
        NewHandleMetatable(L, kScriptMeta);
        lua_settop(L, 0);
        return Sandbox::kNothingToCall;
    });
    sandbox.Call("engine library prelude", [&sandbox](lua_State* L) {
        // Made before the AddGlobal calls below, so the prelude sees no engine table; it works
        // with just its arguments.
        sandbox.PushEnvironment(L);
        sandbox.PushChunk(L, "engine library prelude", kScriptPrelude, -1);
        // Takes the environment out from under the chunk, which leaves the function to be followed
        // by its three arguments.
        lua_remove(L, -2);
        luaL_getmetatable(L, kScriptMeta);
        lua_pushcfunction(L, &HostEntry<ScriptLookup>);
        lua_pushcfunction(L, &HostEntry<ScriptAssign>);
        return 3;
    });
    sandbox.AddGlobal("engine", [](lua_State* L) {
        PushFunctions(L, kEngineFunctions);
        lua_pushlightuserdata(L, const_cast<char*>(&kObjectFieldKey));
        lua_setfield(L, -2, "ObjectField");
        PushFunctions(L, kTimeFunctions);
        lua_setfield(L, -2, "Time");
        PushFunctions(L, kGameObjectStatics);
        lua_setfield(L, -2, "GameObject");
    });
    std::vector<std::string> globals;
    for (const HostLibrary::Entry* entry : HostLibrary::Entries()) {
        std::string global = entry->name.substr(0, entry->name.find('.'));
        if (std::find(globals.begin(), globals.end(), global) == globals.end())
            globals.push_back(std::move(global));
    }
    // Each lambda refers to an element of the local vector, so it must have run by the time this
    // function returns.
    for (const std::string& global : globals)
        sandbox.AddGlobal(global, [&global](lua_State* L) { PushRegisteredLibrary(L, global); });
}

} // namespace engine::interpreter::detail
