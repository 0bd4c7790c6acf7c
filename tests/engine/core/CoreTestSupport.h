#pragma once
// Shared by the core tests: an engine on a private temporary folder, a log recorder and a behaviour
// that records its hooks.
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace coretest {

inline std::filesystem::path MakeTempDir()
{
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("gc_core_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

inline engine::EngineOptions TestOptions(const std::filesystem::path& dir)
{
    engine::EngineOptions o;
    o.persistentDataPath = dir / "persistent";
    o.streamingAssetsPath = dir / "streaming";
    o.dataPath = dir / "data";
    o.echoLog = false;
    o.realtimeFromTicks = true;
    return o;
}

struct LoggedMessage {
    std::string condition;
    std::string stackTrace;
    engine::LogType type;
};

class LogRecorder {
public:
    LogRecorder()
        : connection_(engine::Log::MessageReceived().Connect([this](const std::string& c, const std::string& s, engine::LogType t) {
              messages.push_back({c, s, t});
          }))
    {
    }
    int Count(engine::LogType type) const
    {
        int n = 0;
        for (auto& m : messages)
            n += m.type == type;
        return n;
    }
    std::vector<LoggedMessage> messages;

private:
    engine::Connection connection_;
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest() : dir_(MakeTempDir()), engine_(std::make_unique<engine::Engine>(TestOptions(dir_))) {}
    ~EngineTest() override
    {
        engine_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    engine::Engine& E() { return *engine_; }
    void RestartEngine()
    {
        engine_.reset();
        engine_ = std::make_unique<engine::Engine>(TestOptions(dir_));
    }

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

}  // namespace coretest
