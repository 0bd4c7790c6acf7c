#pragma once
// The engine: owns the scenes, the clock, the main-thread work queue and the per-engine services,
// and advances one frame per Tick(dt). One engine exists per process at a time.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/SystemLanguage.h"

namespace engine {

class SceneManager;
namespace detail {
class World;
}

// The order of a frame. Deferred destruction runs after EndOfFrame.
enum class FramePhase { Input, Start, Update, UpdateTasks, Animation, LateUpdate, Gui, Render, EndOfFrame };
inline constexpr int kFramePhaseCount = 9;

using HookId = std::uint64_t;

// Each default comes from the deployment settings (persistent_data_path, streaming_assets_path,
// data_path, app_version, runtime_platform, device_model, device_unique_identifier), else a local
// default; tests pass temporary folders.
struct EngineOptions {
    static std::filesystem::path DefaultPersistentDataPath();
    static std::filesystem::path DefaultStreamingAssetsPath();
    static std::filesystem::path DefaultDataPath();
    static std::string DefaultVersion();
    static RuntimePlatform DefaultPlatform();
    static std::string DefaultDeviceModel();
    static std::string DefaultDeviceUniqueIdentifier();
    // The deployment setting system_language (a culture name such as "zh-TW"), else the culture
    // the process runs under.
    static SystemLanguage DefaultSystemLanguage();

    std::filesystem::path persistentDataPath = DefaultPersistentDataPath();
    std::filesystem::path streamingAssetsPath = DefaultStreamingAssetsPath();
    std::filesystem::path dataPath = DefaultDataPath();
    std::string version = DefaultVersion();
    RuntimePlatform platform = DefaultPlatform();
    std::string deviceModel = DefaultDeviceModel();
    std::string deviceUniqueIdentifier = DefaultDeviceUniqueIdentifier();
    SystemLanguage systemLanguage = DefaultSystemLanguage();
    bool echoLog = true;
    // Name of the scene the engine starts with.
    std::string initialSceneName = "Main";
    // When set, RealtimeSinceStartup is the sum of the ticked dt instead of the wall clock, so tests
    // that read real time stay deterministic.
    bool realtimeFromTicks = false;
};

class Engine {
public:
    // Runs the start-up stages (RuntimeInitialize.h) once the engine is current and before any
    // scene document is loaded.
    explicit Engine(EngineOptions opts = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    // Destroys every scene object (OnDisable/OnDestroy as usual), then the templates, then the
    // services in reverse order of creation.
    ~Engine();

    // Throws std::logic_error when no engine exists.
    static Engine& Current();
    static bool HasCurrent();

    // One frame: posted work, then the phases in FramePhase order, then deferred destruction.
    // dt < 0 counts as 0. Not re-entrant.
    void Tick(float dt);
    bool InFrame() const { return inFrame_; }
    FramePhase CurrentPhase() const { return phase_; }

    // Hooks run in registration order after the engine's own work of the phase. A hook removed
    // while its phase runs is not called any more.
    HookId AddFrameHook(FramePhase phase, std::function<void()> hook);
    void RemoveFrameHook(HookId id);

    // Thread-safe; runs on the main thread at the start of the next frame or in Pump().
    void Post(std::function<void()> work);
    // Runs the queued work now (including work queued by that work). Main thread only.
    void Pump();
    bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }

    // The one service of type S of this engine, created on first use as S(Engine&).
    template<class S> S& Service()
    {
        if (S* existing = FindService<S>())
            return *existing;
        auto holder = std::make_unique<ServiceHolder<S>>(*this);
        S& service = holder->value;
        serviceIndex_[std::type_index(typeid(S))] = &service;
        services_.push_back(std::move(holder));
        return service;
    }
    template<class S> S* FindService() const
    {
        auto it = serviceIndex_.find(std::type_index(typeid(S)));
        return it == serviceIndex_.end() ? nullptr : static_cast<S*>(it->second);
    }

    // OnApplicationQuit on every live behaviour (in the order they were awakened), saves the player
    // preferences and records the quit request. Only the first call does this. Between frames it
    // happens at once; asked for during a frame, after that frame (IsQuitRequested meanwhile).
    void Quit();
    bool IsQuitting() const { return quitting_; }
    bool IsQuitRequested() const { return quitRequested_ || quitting_; }
    // OnApplicationPause(paused) on every live behaviour when the state changes.
    void SetPaused(bool paused);
    bool IsPaused() const { return paused_; }

    SceneManager& Scenes();
    const EngineOptions& Options() const { return options_; }

    // Clock, read through Time.
    float DeltaTime() const { return deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    float TimeSinceStart() const { return time_; }
    float UnscaledTime() const { return unscaledTime_; }
    double RealtimeSinceStartup() const;
    int FrameCount() const { return frameCount_; }
    float TimeScale() const { return timeScale_; }
    // Negative scales are refused (error logged).
    void SetTimeScale(float scale);

    detail::World& GetWorld() { return *world_; }

private:
    struct ServiceBase {
        virtual ~ServiceBase() = default;
        virtual void* Address() = 0;
    };
    template<class S> struct ServiceHolder final : ServiceBase {
        explicit ServiceHolder(Engine& e) : value(e) { }
        void* Address() override { return &value; }
        S value;
    };
    struct Hook {
        HookId id;
        std::function<void()> fn;
        bool removed = false;
    };

    // Rounds of end-of-frame loads and destructions before the rest waits for the next frame.
    static constexpr int kEndOfFrameRounds = 8;

    void RunHooks(FramePhase phase);
    void CarryOutQuit();
    // Runs the work queued so far; true when there was any.
    bool RunPosted();

    EngineOptions options_;
    std::thread::id mainThread_;
    std::unique_ptr<detail::World> world_;
    std::unique_ptr<SceneManager> scenes_;

    std::vector<std::shared_ptr<Hook>> hooks_[kFramePhaseCount];
    HookId lastHook_ = 0;

    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;

    std::vector<std::unique_ptr<ServiceBase>> services_;
    std::unordered_map<std::type_index, void*> serviceIndex_;

    bool inFrame_ = false;
    FramePhase phase_ = FramePhase::Input;
    bool quitting_ = false;
    bool quitRequested_ = false;
    bool paused_ = false;

    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float time_ = 0;
    float unscaledTime_ = 0;
    double tickedRealtime_ = 0;
    int frameCount_ = 0;
    float timeScale_ = 1;
    std::chrono::steady_clock::time_point start_;
};

} // namespace engine
