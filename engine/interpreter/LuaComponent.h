#pragma once
// The engine side of a component whose type a module defined (ScriptClass). Its serialized
// fields live here, so documents, Instantiate and the writer treat it like a native component;
// its lifecycle hooks (Awake, OnEnable, Start, Update, LateUpdate, OnGUI, OnDisable, OnDestroy,
// OnApplicationQuit, OnApplicationPause) call the methods of the same name on the module's class
// table, with the component's Lua instance as `self`:
//
//   local Spinner = engine.RegisterComponent("Gameplay.Spinner", {speed = 90.0, turns = 0})
//   function Spinner:Update() self.turns = self.turns + 1 end
//
// A hook that fails is logged as an exception with its Lua traceback; the frame goes on. The
// engine calls no hook on a destroyed component, and the Lua instance only holds a weak handle,
// so a script that kept `self` gets an error, never a dangling object. A component whose class no
// loaded module of this engine defines does nothing (with a warning when it wakes).
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/interpreter/ScriptClass.h"

namespace engine::interpreter {

namespace detail {
class ScriptRuntime;
}

class LuaComponent final : public Behaviour {
public:
    explicit LuaComponent(std::shared_ptr<const ScriptClass> scriptClass);
    ~LuaComponent() override;

    const ScriptClass& Class() const { return *class_; }
    const std::shared_ptr<const ScriptClass>& ClassPtr() const { return class_; }
    std::vector<ScriptValue>& Values() { return values_; }
    const std::vector<ScriptValue>& Values() const { return values_; }

    // The runtime this component runs in (bound at its first hook or first use from a script).
    std::shared_ptr<detail::ScriptRuntime> Runtime();
    void BindRuntime(const std::shared_ptr<detail::ScriptRuntime>& runtime);
    // Registry reference of the Lua instance in its runtime's state (LUA_NOREF before it exists).
    int& InstanceRef() { return instanceRef_; }

protected:
    void Awake() override { Dispatch("Awake"); }
    void OnEnable() override { Dispatch("OnEnable"); }
    void Start() override { Dispatch("Start"); }
    void Update() override { Dispatch("Update"); }
    void LateUpdate() override { Dispatch("LateUpdate"); }
    void OnGUI() override { Dispatch("OnGUI"); }
    void OnDisable() override { Dispatch("OnDisable"); }
    void OnDestroy() override { Dispatch("OnDestroy"); }
    void OnApplicationQuit() override { Dispatch("OnApplicationQuit"); }
    void OnApplicationPause(bool paused) override { Dispatch("OnApplicationPause", paused); }

private:
    void Dispatch(const char* hook, std::optional<bool> argument = std::nullopt);

    std::shared_ptr<const ScriptClass> class_;
    std::vector<ScriptValue> values_;
    std::weak_ptr<detail::ScriptRuntime> runtime_;
    bool bound_ = false;
    int instanceRef_;
};

} // namespace engine::interpreter
