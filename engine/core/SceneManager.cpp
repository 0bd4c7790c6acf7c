#include "engine/core/SceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/detail/World.h"

namespace engine {

SceneManager::SceneManager(Engine& engine, std::string initialSceneName)
    : engine_(engine),
      persistent_(std::make_unique<Scene>(kDontDestroyOnLoadSceneName)),
      active_(std::make_unique<Scene>(std::move(initialSceneName)))
{
}

SceneManager::~SceneManager() = default;

std::vector<Scene*> SceneManager::LoadedScenes() { return {persistent_.get(), active_.get()}; }

void SceneManager::LoadScene(std::string name, std::function<void(Scene&)> build)
{
    // Teardown is already destroying every scene; a new one would be freed under it.
    if (tornDown_)
        return;
    pending_ = std::make_unique<PendingLoad>(PendingLoad {std::move(name), std::move(build)});
    if (!engine_.InFrame())
        RunDeferredLoads();
}

void SceneManager::LoadScene(std::function<void(Scene&)> build) { LoadScene("Untitled", std::move(build)); }

void SceneManager::RunPendingLoad()
{
    if (!pending_ || loading_ || tornDown_)
        return;
    PendingLoad load = std::move(*pending_);
    pending_.reset();
    DoLoad(std::move(load));
}

void SceneManager::RunDeferredLoads()
{
    // A hook on the stack may belong to an object of the scene the load would free.
    while (pending_ && !loading_ && !tornDown_ && !engine_.InFrame() && !engine_.GetWorld().InHook()) {
        PendingLoad load = std::move(*pending_);
        pending_.reset();
        DoLoad(std::move(load));
    }
}

void SceneManager::DoLoad(PendingLoad load)
{
    // The new scene is active before the old objects go, so whatever their OnDestroy creates lands
    // in the new scene instead of being torn down with the old one.
    loading_ = true;
    struct LoadEnd {
        bool& flag;
        ~LoadEnd() { flag = false; }
    } loadEnd {loading_};
    std::unique_ptr<Scene> old = std::move(active_);
    active_ = std::make_unique<Scene>(std::move(load.name));
    old->loaded_ = false;
    engine_.GetWorld().DestroySceneObjects(*old);
    old.reset();
    // The old scene is gone by now, so a failing build (a damaged scene document) or handler is
    // reported like a failing hook and leaves the new scene as far as it got; it must not unwind
    // the frame that runs the load.
    try {
        if (load.build)
            load.build(*active_);
    } catch (...) {
        Log::Exception(std::current_exception());
    }
    try {
        sceneLoaded_.Invoke(*active_);
    } catch (...) {
        Log::Exception(std::current_exception());
    }
}

void SceneManager::DestroyAllScenes()
{
    tornDown_ = true;
    pending_.reset();
    detail::World& world = engine_.GetWorld();
    world.DestroySceneObjects(*active_);
    world.DestroySceneObjects(*persistent_);
    // OnDestroy of the surviving scene may have created objects in the active one.
    world.DestroySceneObjects(*active_);
}

void Object::DontDestroyOnLoad(GameObject* obj)
{
    if (!obj || obj->IsDestroyed())
        return;
    if (obj->IsTemplate() || !obj->GetScene()) {
        Log::Warning("DontDestroyOnLoad: '" + obj->GetName() + "' is a template, outside every scene.");
        return;
    }
    // The usual rule: only a root object is kept; keeping a child would silently keep the whole tree.
    if (obj->GetTransform().GetParent()) {
        Log::Warning("DontDestroyOnLoad only works for root GameObjects: '" + obj->GetName()
            + "' has a parent, so nothing is kept.");
        return;
    }
    GameObject* root = obj;
    Scene& target = Engine::Current().Scenes().DontDestroyOnLoadScene();
    if (root->GetScene() == &target)
        return;
    detail::World& world = Engine::Current().GetWorld();
    auto owned = world.Detach(*root);
    if (!owned)
        return;
    target.roots_.push_back(std::move(owned));
    detail::World::SetPlacement(*root, &target, false);
}

} // namespace engine
