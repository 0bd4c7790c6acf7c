#pragma once
// The engine's scenes: one active scene plus the scene of objects that survive scene loads.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Scene.h"

namespace engine {

class Engine;

class SceneManager {
public:
    static constexpr const char* kDontDestroyOnLoadSceneName = "DontDestroyOnLoad";

    SceneManager(Engine& engine, std::string initialSceneName);
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    ~SceneManager();

    Scene& GetActiveScene() { return *active_; }
    Scene& DontDestroyOnLoadScene() { return *persistent_; }
    // The surviving scene first, then the active one.
    std::vector<Scene*> LoadedScenes();

    // Replaces the active scene by a new one named `name`: every object not marked to survive is
    // destroyed (OnDisable/OnDestroy as usual), then `build` fills the new scene and SceneLoaded is
    // raised. Called during a frame, the load happens at the end of that frame (before deferred
    // destruction), so no object is destroyed under a running hook; between frames, at once, or,
    // from inside a hook or another load, as soon as that returns. A later request that is still
    // waiting replaces an earlier one. Once the engine is being torn down, requests are dropped.
    // An exception from `build` or a SceneLoaded handler is logged (Log::Exception), not thrown.
    void LoadScene(std::string name, std::function<void(Scene&)> build = {});
    void LoadScene(std::function<void(Scene&)> build);
    bool IsLoadPending() const { return static_cast<bool>(pending_); }

    Event<Scene&>& SceneLoaded() { return sceneLoaded_; }

    // Engine internals.
    // End of frame: the load requested during it.
    void RunPendingLoad();
    // Between frames, once no hook and no load is running any more: the load requested meanwhile.
    void RunDeferredLoads();
    void DestroyAllScenes();

private:
    struct PendingLoad {
        std::string name;
        std::function<void(Scene&)> build;
    };
    void DoLoad(PendingLoad load);

    Engine& engine_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<PendingLoad> pending_;
    // A load in progress; a nested one would free the scene the outer one is working on.
    bool loading_ = false;
    bool tornDown_ = false;
    Event<Scene&> sceneLoaded_;
};

} // namespace engine
