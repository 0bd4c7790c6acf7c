#pragma once
// Shared by the core tests: an engine on a private temporary folder, a log recorder and a behaviour
// that records its hooks.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace coretest {

using gctest::LogRecorder;
using gctest::TempDir;

inline engine::EngineOptions TestOptions(const std::filesystem::path& dir) { return gctest::TestEngineOptions(dir); }

class EngineTest : public ::testing::Test {
protected:
    EngineTest() : dir_(temp_.Path()), engine_(std::make_unique<engine::Engine>(TestOptions(dir_))) { }
    // The engine goes before its folder.
    ~EngineTest() override { engine_.reset(); }
    engine::Engine& E() { return *engine_; }
    void RestartEngine()
    {
        engine_.reset();
        engine_ = std::make_unique<engine::Engine>(TestOptions(dir_));
    }

    TempDir temp_ {"gc_core"};
    std::filesystem::path dir_;
    std::unique_ptr<engine::Engine> engine_;
};

// Records "<tag>.<Hook>" for each hook into a shared list.
class Probe : public engine::Behaviour {
public:
    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }
    // Set before AddComponent, so the constructor picks them up for the first hooks.
    static std::string& NextTag()
    {
        static std::string next = "P";
        return next;
    }
    static bool& NextFrameHooks()
    {
        static bool next = false;
        return next;
    }
    std::string tag = NextTag();
    bool recordFrameHooks = NextFrameHooks();

    static void RegisterFields(engine::FieldTable<Probe>& t)
    {
        t.Field("tag", &Probe::tag).Field("recordFrameHooks", &Probe::recordFrameHooks);
    }

protected:
    void Rec(const char* hook) { Calls().push_back(tag + "." + hook); }
    void Awake() override { Rec("Awake"); }
    void OnEnable() override { Rec("OnEnable"); }
    void Start() override { Rec("Start"); }
    void Update() override
    {
        if (recordFrameHooks)
            Rec("Update");
    }
    void LateUpdate() override
    {
        if (recordFrameHooks)
            Rec("LateUpdate");
    }
    void OnDisable() override { Rec("OnDisable"); }
    void OnDestroy() override { Rec("OnDestroy"); }
    void OnApplicationQuit() override { Rec("OnApplicationQuit"); }
    void OnApplicationPause(bool paused) override { Rec(paused ? "Pause" : "Resume"); }
};

inline engine::Ref<Probe> AddProbe(engine::GameObject& go, std::string tag, bool frameHooks = false)
{
    Probe::NextTag() = std::move(tag);
    Probe::NextFrameHooks() = frameHooks;
    return go.AddComponent<Probe>();
}

} // namespace coretest
