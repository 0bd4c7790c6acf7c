#pragma once
// Start-up stages: code that must run when the engine starts, before any scene document is loaded
// (installing a resources hook, registering subsystems). Each engine runs every registered callback
// at the end of its construction, stage by stage in the order below and within a stage in the
// order of registration; a callback that throws is logged and the others still run.
//
//     void InstallHook() { ... }
//     GC_RUNTIME_INITIALIZE(SubsystemRegistration, InstallHook)   // in a .cpp, at namespace scope
#include <functional>

namespace engine {

enum class RuntimeInitializeStage { SubsystemRegistration, BeforeSceneLoad };

class RuntimeInitialize {
public:
    RuntimeInitialize() = delete;

    static void Register(RuntimeInitializeStage stage, void (*callback)());
    // Run by the engine; callbacks registered meanwhile run at the next engine start.
    static void RunAll();
};

} // namespace engine

#define GC_DETAIL_INIT_CONCAT2(a, b) a##b
#define GC_DETAIL_INIT_CONCAT(a, b) GC_DETAIL_INIT_CONCAT2(a, b)
#define GC_RUNTIME_INITIALIZE(Stage, callback)                                                                         \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool GC_DETAIL_INIT_CONCAT(gcRuntimeInitialize_, __LINE__)                                  \
        = (::engine::RuntimeInitialize::Register(::engine::RuntimeInitializeStage::Stage, callback), true);            \
    }
