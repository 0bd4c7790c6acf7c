#pragma once
// Engine-internal: the state behind an Interpreter: the sandbox, the classes and modules it has
// loaded, the metadata records modules are checked against, and the bridge between engine objects
// and their Lua handles. Shared so LuaComponents can hold it weakly: a component that outlives it
// just stops calling.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/interpreter/ModuleInfo.h"
#include "engine/interpreter/Sandbox.h"
#include "engine/interpreter/ScriptClass.h"

struct lua_State;

namespace engine::interpreter {
class LuaComponent;
}

namespace engine::interpreter::detail {

// The userdata behind every handle a script holds: a weak reference, never the object itself.
struct Handle {
    Ref<Object> object;
    std::shared_ptr<const ScriptClass> scriptClass; // set for script component instances
};

inline constexpr const char* kGameObjectMeta = "engine.GameObject";
inline constexpr const char* kComponentMeta = "engine.Component";
inline constexpr const char* kScriptMeta = "engine.ScriptComponent";

class ScriptRuntime : public std::enable_shared_from_this<ScriptRuntime> {
public:
    explicit ScriptRuntime(const InterpreterLimits& limits);
    ~ScriptRuntime();
    ScriptRuntime(const ScriptRuntime&) = delete;
    ScriptRuntime& operator=(const ScriptRuntime&) = delete;

    // Sets up the engine library and the handle metatables; called once after construction.
    void Install();

    Sandbox& GetSandbox() { return sandbox_; }
    static ScriptRuntime& From(lua_State* L);

    bool HasClass(std::string_view name) const { return classes_.find(name) != classes_.end(); }
    // Records the class table at `tableIndex` as the current definition of `scriptClass`.
    void DefineClass(lua_State* L, const std::shared_ptr<ScriptClass>& scriptClass, int tableIndex);
    void DropClass(const std::string& name);
    // Pushes the current class table of `name` (an empty table when none is loaded).
    void PushClass(lua_State* L, std::string_view name);

    // nil, a GameObject handle, a component handle or a script component's instance.
    void PushObject(lua_State* L, Object* object);
    void PushInstance(lua_State* L, LuaComponent& component);
    void ReleaseInstance(LuaComponent& component);
    // Calls the hook method of the component's class; failures are logged.
    void CallHook(LuaComponent& component, const char* hook, std::optional<bool> argument);

    // Module bookkeeping used by Interpreter.
    std::map<std::string, ModuleInfo, std::less<>> modules;
    std::map<std::string, std::string, std::less<>> metadataDigests;
    // The module whose chunk runs now (classes it defines are credited to it), or null.
    ModuleInfo* loadingModule = nullptr;

private:
    struct ClassEntry {
        std::shared_ptr<ScriptClass> scriptClass;
        int tableRef;
    };

    Sandbox sandbox_;
    std::map<std::string, ClassEntry, std::less<>> classes_;
};

// Names of every host function the engine library offers ("engine.Log", "GameObject:GetName").
std::vector<std::string> HostApiNames();
// Builds the `engine` table and the handle metatables into the runtime's sandbox.
void InstallEngineLibrary(ScriptRuntime& runtime);

} // namespace engine::interpreter::detail
