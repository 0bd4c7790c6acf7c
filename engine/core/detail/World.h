#pragma once
// Engine-internal: the lifecycle machinery shared by GameObject, Component, Behaviour, Transform,
// the scenes and the frame loop. Not for use outside engine/core.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Behaviour;
class Component;
class Engine;
class GameObject;
class Object;
class Scene;
class Transform;

namespace detail {

class World {
public:
    explicit World(Engine& engine);
    ~World();

    // Objects
    static std::unique_ptr<GameObject> NewObject(std::string name, Scene* scene, bool isTemplate);
    std::vector<std::unique_ptr<GameObject>>& Templates() { return templates_; }
    // The list that owns `go` (its parent's children, its scene's roots, or the templates).
    std::vector<std::unique_ptr<GameObject>>& OwnerList(GameObject& go);
    std::unique_ptr<GameObject> Detach(GameObject& go);
    static std::vector<std::unique_ptr<GameObject>>& OwnerListOfScene(Scene& scene);
    // Sets scene and template flag on a whole subtree.
    static void SetPlacement(GameObject& root, Scene* scene, bool isTemplate);

    // Copy of a tree outside every scene, without lifecycle: names, active flags, components (of
    // registered types) with their enabled flags and fields, references inside remapped.
    std::unique_ptr<GameObject> CloneDetached(const GameObject& original);
    // Places a detached tree under `parent` (or as a root of the active scene) and runs its lifecycle.
    Ref<GameObject> Attach(std::unique_ptr<GameObject> root, Transform* parent);

    // Brings the component's hooks in line with its state (Awake, OnEnable, OnDisable).
    void SyncComponent(Component& c);
    // The same for every component of the subtree, in tree order, over a snapshot.
    void SyncTree(GameObject& root);

    // Destruction
    void QueueDestroy(Object& obj);
    void DestroyObjectNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    // End of frame: carries out the queued Destroy calls (and those they cause).
    void FlushDestroyQueue();
    // Engine teardown: destroys every scene object, then the templates.
    void DestroyEverything();

    // Frame phases
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void RunGui();
    void BroadcastQuit();
    void BroadcastPause(bool paused);
    void Compact();
    // Destroys the scene's objects (hooks as usual); what the hooks keep creating there is freed
    // without hooks after a few rounds.
    void DestroySceneObjects(Scene& scene);

    // True while a lifecycle hook (or a destruction) is on the stack.
    bool InHook() const { return !busy_.empty(); }
    // Marks `owner` (a component or an object) as running code until LeaveRunning; false, with
    // nothing marked, when there is no live owner. Used by RunningCode.
    bool EnterRunning(Object* owner);
    void LeaveRunning();
    // Destructions queued for the end of the frame and not yet carried out.
    bool HasQueuedDestroy() const { return !destroyQueue_.empty(); }
    // Hook dispatch: marks the component's object busy while the hook runs, logs what it throws.
    void CallHook(Behaviour& b, void (Behaviour::*hook)());

private:
    struct Busy {
        GameObject* object;
        Component* component;
    };
    struct BusyScope;
    struct CloneContext {
        std::unordered_map<const Object*, Object*> copies;
        std::vector<std::pair<const Component*, Component*>> components;
    };
    static std::unique_ptr<GameObject> CloneNode(const GameObject& src, CloneContext& ctx);

    bool ShouldDefer(const GameObject& target) const;
    bool ShouldDefer(const Component& target) const;
    void FlushDeferredImmediate();
    void Register(Behaviour& b);
    void Unregister(Behaviour& b);
    void MarkSubtreeDead(GameObject& go);
    void FinishComponent(Component& c);
    void ForceFree(std::vector<std::unique_ptr<GameObject>>& owners);
    template<class F> void ForEachRegistered(F&& fn);
    static void CollectComponents(GameObject& root, std::vector<Ref<Component>>& out);

    Engine& engine_;
    std::vector<std::unique_ptr<GameObject>> templates_;
    std::vector<Behaviour*> registry_;
    std::size_t registryHoles_ = 0;
    int iterating_ = 0;
    std::vector<Ref<Behaviour>> pendingStart_;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<Ref<Object>> deferredImmediate_;
    bool flushingDeferred_ = false;
    std::vector<Busy> busy_;
};

} // namespace detail
} // namespace engine
