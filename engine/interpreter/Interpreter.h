#pragma once
// The embedded interpreter that runs the gameplay's downloaded code modules: one sandboxed Lua 5.4
// state per engine (see Sandbox.h for what scripts may and may not do, InterpreterLimits.h for
// the budgets of a call).
//
// The patch flow first loads the supplementary metadata of the content build ("aot_module"
// assets), then the modules ("module" assets):
//
//   auto& interpreter = engine::interpreter::Interpreter::Get();
//   MetadataResult ret = interpreter.LoadMetadata(metadataAsset.Text(), MetadataMode::SuperSet);
//   Log::Info("... ret:" + std::string(MetadataResultName(ret)));
//   try {
//       interpreter.LoadModule(location.PrimaryKey(), moduleAsset.Text());
//   } catch (const ScriptError& e) { ... }   // refused, does not compile, fails, over budget
//
// A module is a text chunk that defines component types with engine.RegisterComponent (see
// LuaComponent.h); from then on object documents can name those types, so instantiating the
// gameplay's initializer template hands control to the module's code. A module runs only when
// loaded metadata, signed by the publisher, names it with the digest of exactly the text given; a module already loaded
// with the same text is not run again.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/interpreter/InterpreterLimits.h"
#include "engine/interpreter/MetadataMode.h"
#include "engine/interpreter/MetadataResult.h"
#include "engine/interpreter/ModuleInfo.h"

namespace engine {
class Engine;
}

namespace engine::interpreter {

class Sandbox;
namespace detail {
class ScriptRuntime;
}

class Interpreter {
public:
    // The current engine's interpreter (an engine service, made on first use).
    static Interpreter& Get();

    explicit Interpreter(Engine& engine);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Checks the publisher's signature of the metadata (SignedMetadata.h) with the one trusted key,
    // the deployment setting "module_signing_public_key" (PublisherKey.h), then the metadata against
    // this host's script API (as `mode` asks), and records its module digests. Unsigned metadata
    // and a signature that does not verify give SignatureInvalid; without a usable key setting
    // every metadata is refused (NoTrustedKey), so leaving the setting out never lets unchecked code
    // run. Nothing is recorded unless the result is OK; every other result is also logged as a
    // warning that says why. Loading the same records again is OK.
    MetadataResult LoadMetadata(std::string_view bytes, MetadataMode mode);
    // Runs the module `name` (its content address). Throws ScriptError: Refused when no loaded
    // metadata names it, its digest differs, or another text was loaded under that name before;
    // Compile, Runtime, InstructionBudget or Memory when running it fails (the component types
    // it defined before failing are then dropped again).
    const ModuleInfo& LoadModule(std::string_view name, std::string_view text);

    const ModuleInfo* FindModule(std::string_view name) const;
    void SetLimits(const InterpreterLimits& limits);
    const InterpreterLimits& Limits() const;

    // What metadata made against this host names in its "hostApi".
    static std::vector<std::string> HostApi();

    Sandbox& GetSandbox();
    const std::shared_ptr<detail::ScriptRuntime>& Runtime() const { return runtime_; }

private:
    std::shared_ptr<detail::ScriptRuntime> runtime_;
};

} // namespace engine::interpreter
