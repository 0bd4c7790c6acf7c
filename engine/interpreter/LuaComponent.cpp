/*
 * Forwards the engine's lifecycle hooks to the Lua class that defines the component. Dispatch gets
 * the runtime from Runtime(), which looks it up once and keeps only a weak reference, then hands
 * it the hook. The destructor tells a runtime that is still alive to release the instance.
 */
#include "engine/interpreter/LuaComponent.h"

#include <lua.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/interpreter/Interpreter.h"
#include "engine/interpreter/detail/ScriptRuntime.h"

namespace engine::interpreter {

LuaComponent::LuaComponent(std::shared_ptr<const ScriptClass> scriptClass)
    : class_(std::move(scriptClass)), instanceRef_(LUA_NOREF)
{
    for (const auto& field : class_->Fields())
        values_.push_back(field.defaultValue);
}

LuaComponent::~LuaComponent()
{
    if (auto runtime = runtime_.lock())
        runtime->ReleaseInstance(*this);
}

std::shared_ptr<detail::ScriptRuntime> LuaComponent::Runtime()
{
    // The lookup is tried once, even when it finds nothing; afterwards only BindRuntime can attach
    // a runtime.
    if (!bound_) {
        bound_ = true;
        if (Engine::HasCurrent())
            if (auto* interpreter = Engine::Current().FindService<Interpreter>())
                runtime_ = interpreter->Runtime();
    }
    return runtime_.lock();
}

void LuaComponent::BindRuntime(const std::shared_ptr<detail::ScriptRuntime>& runtime)
{
    bound_ = true;
    runtime_ = runtime;
}

void LuaComponent::Dispatch(const char* hook, std::optional<bool> argument)
{
    auto runtime = Runtime();
    if (!runtime || !runtime->HasClass(class_->Name())) {
        // Warning on Awake only keeps Update from logging this every frame.
        if (std::string_view(hook) == "Awake")
            Log::Warning("Component '" + class_->Name() + "' on '" + (GetGameObject() ? GetGameObject()->GetName() : "")
                + "': no module loaded in this engine defines it; it does nothing.");
        return;
    }
    runtime->CallHook(*this, hook, argument);
}

} // namespace engine::interpreter
