/*
 * Drives the lifecycle hooks of components and the destruction of objects. SyncComponent compares
 * the calls a component has had with what its state now asks for, and makes up the difference;
 * destruction goes through it too, so OnDisable comes before FinishComponent's OnDestroy. Hooks
 * can re-enter this code, so loops work on snapshots of Ref handles and look at them again after a
 * hook. The busy_ stack names the objects and components whose code is running, and destroying one
 * of those waits in deferredImmediate_ until the stack is empty. Awakened behaviours sit in
 * registry_, which the frame phases walk by index while Compact holds off.
 */
#include "engine/core/detail/World.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace engine::detail {
namespace {

// Rounds of hooks before leftovers (objects that hooks keep re-creating) are freed without hooks.
constexpr int kMaxDestroyRounds = 8;

} // namespace

// Holds one busy_ entry while a hook or a destruction runs. Scopes nest, and the entry popped is
// the last one, so they must end in reverse order of their start.
struct World::BusyScope {
    World& world;
    BusyScope(World& w, GameObject* go, Component* c) : world(w) { world.busy_.push_back({go, c}); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    ~BusyScope()
    {
        world.busy_.pop_back();
        // Entries below mean outer code is still running, possibly on an object that waits to be
        // destroyed, so the flush is left to the outermost scope.
        if (!world.busy_.empty())
            return;
        world.FlushDeferredImmediate();
        // A scene load asked for from a hook between frames runs once the hook has returned.
        if (world.busy_.empty() && !world.engine_.InFrame())
            world.engine_.Scenes().RunDeferredLoads();
    }
};

World::World(Engine& engine) : engine_(engine) { }

// Pushes an entry that no scope object will pop, so each true result needs exactly one
// LeaveRunning. After false nothing was pushed, and LeaveRunning must not be called.
bool World::EnterRunning(Object* owner)
{
    if (!owner || owner->IsDestroyed())
        return false;
    if (auto* component = dynamic_cast<Component*>(owner)) {
        busy_.push_back({component->gameObject_, component});
        return true;
    }
    if (auto* object = dynamic_cast<GameObject*>(owner)) {
        busy_.push_back({object, nullptr});
        return true;
    }
    return false;
}

void World::LeaveRunning()
{
    // The same ending as a hook's: what the code destroyed immediately goes now.
    BusyScope ending(*this, nullptr, nullptr);
    // The scope above has put its empty entry on top, so the one from EnterRunning is second from
    // the end. With X alone on the stack it goes [X], [X, empty], [empty], and the scope's
    // destructor then pops the last one and flushes.
    busy_.erase(busy_.end() - 2);
}

World::~World() = default;

std::unique_ptr<GameObject> World::NewObject(std::string name, Scene* scene, bool isTemplate)
{
    return std::unique_ptr<GameObject>(new GameObject(std::move(name), scene, isTemplate));
}

// The parent is tested first because a child carries its scene too (SetPlacement sets it on the
// whole subtree) without being one of the roots. An object with neither is looked for among the
// templates, even if it is detached and in no list.
std::vector<std::unique_ptr<GameObject>>& World::OwnerList(GameObject& go)
{
    if (go.parent_)
        return go.parent_->children_;
    if (go.scene_)
        return go.scene_->roots_;
    return templates_;
}

std::vector<std::unique_ptr<GameObject>>& World::OwnerListOfScene(Scene& scene) { return scene.roots_; }

// Hands ownership to the caller, or returns null if the list does not hold the object. The parent
// and scene fields of the object stay as they were.
std::unique_ptr<GameObject> World::Detach(GameObject& go)
{
    // Searched from the back: teardown detaches the newest first, so that is found at once and
    // erased without moving the rest (a scene of many roots goes in linear time, not quadratic).
    auto& owners = OwnerList(go);
    auto it = std::find_if(owners.rbegin(), owners.rend(), [&](const auto& p) { return p.get() == &go; });
    if (it == owners.rend())
        return nullptr;
    auto owned = std::move(*it);
    // The base() of a reverse iterator lies one past its element, hence the extra step. For the
    // last of three elements base() is index 3, and after std::next it is 2, the element itself.
    owners.erase(std::next(it).base());
    return owned;
}

void World::SetPlacement(GameObject& root, Scene* scene, bool isTemplate)
{
    root.scene_ = scene;
    root.template_ = isTemplate;
    for (auto& child : root.children_)
        SetPlacement(*child, scene, isTemplate);
}

// Lists an object's own components before those of its children, which gives the tree order of the
// hooks. It holds Refs because a hook may free a component that is still further down the list.
void World::CollectComponents(GameObject& root, std::vector<Ref<Component>>& out)
{
    for (auto& c : root.components_)
        out.emplace_back(c.get());
    for (auto& child : root.children_)
        CollectComponents(*child, out);
}

// A throwing hook is logged and does not stop the hooks after it. When the outermost hook ends,
// the scope carries out deferred destructions, so `b` may be gone on return; callers that go on
// using it must check a Ref first.
void World::CallHook(Behaviour& b, void (Behaviour::*hook)())
{
    BusyScope scope(*this, b.gameObject_, &b);
    try {
        (b.*hook)();
    } catch (...) {
        Log::Exception(std::current_exception());
    }
}

// Calls Awake once, then OnEnable or OnDisable if the last of the two no longer fits the state;
// with nothing changed it does nothing. Each flag is set before its hook, so a nested call from
// inside the hook does not fire it again.
void World::SyncComponent(Component& c)
{
    GameObject* go = c.gameObject_;
    if (!go || c.IsDestroyed())
        return;
    Ref<Component> self(&c);
    // A lambda, because it is asked again after Awake, which may have deactivated the object or
    // begun its destruction.
    auto wanted = [&] {
        return go->scene_ && !go->template_ && !c.destroyHandled_ && go->ActiveInHierarchy()
            && !go->DestroyingInHierarchy();
    };
    if (!c.awakened_ && wanted()) {
        c.awakened_ = true;
        if (c.isBehaviour_) {
            auto& b = static_cast<Behaviour&>(c);
            Register(b);
            CallHook(b, &Behaviour::Awake);
            // A destruction asked for inside Awake was put off while it ran and may have been
            // carried out as CallHook returned.
            if (!self)
                return;
        }
    }
    if (!c.isBehaviour_)
        return;
    auto& b = static_cast<Behaviour&>(c);
    const bool active = c.awakened_ && wanted();
    // Recorded even if the behaviour itself is disabled, so the deactivated callbacks still fire
    // when its object later goes inactive.
    if (active)
        b.inActiveObject_ = true;
    bool enable = active && b.enabled_;
    if (enable && !b.enableCalled_) {
        b.enableCalled_ = true;
        b.disabledNotified_ = false;
        // Enabling, disabling and enabling again before the first Start queues the behaviour
        // twice; RunStarts skips the second entry because started_ is set by then.
        if (!b.started_)
            pendingStart_.emplace_back(&b);
        CallHook(b, &Behaviour::OnEnable);
        return;
    }
    if (!enable && b.enableCalled_) {
        b.enableCalled_ = false;
        CallHook(b, &Behaviour::OnDisable);
        if (!self)
            return;
        // Keeps FinishComponent from firing these callbacks a second time; the next OnEnable
        // clears the flag.
        b.disabledNotified_ = true;
        b.disabledCallbacks_->Fire(b.disabledCallbacks_);
        if (!self)
            return;
    }
    // Deactivating the object of an enabled behaviour gives OnDisable, the disabled callbacks and
    // then these. Disabling only the behaviour leaves `active` true and stops after the first two.
    if (!active && b.inActiveObject_) {
        b.inActiveObject_ = false;
        b.deactivatedCallbacks_->Fire(b.deactivatedCallbacks_);
    }
}

void World::SyncTree(GameObject& root)
{
    std::vector<Ref<Component>> components;
    CollectComponents(root, components);
    for (auto& ref : components)
        if (Component* c = ref.Get())
            SyncComponent(*c);
}

void World::Register(Behaviour& b)
{
    if (b.registryIndex_ != Behaviour::kNotRegistered)
        return;
    b.registryIndex_ = registry_.size();
    registry_.push_back(&b);
}

// Leaves a null hole instead of erasing, so the stored indices of the others and a walk under way
// stay valid.
void World::Unregister(Behaviour& b)
{
    if (b.registryIndex_ == Behaviour::kNotRegistered)
        return;
    registry_[b.registryIndex_] = nullptr;
    b.registryIndex_ = Behaviour::kNotRegistered;
    ++registryHoles_;
}

// Erasing shifts entries, which would make a running walk skip some, so nothing happens while one
// is under way. [A, null, B] becomes [A, B], and B's stored index goes from 2 to 1.
void World::Compact()
{
    if (iterating_ > 0 || registryHoles_ == 0)
        return;
    registry_.erase(std::remove(registry_.begin(), registry_.end(), nullptr), registry_.end());
    for (std::size_t i = 0; i < registry_.size(); ++i)
        registry_[i]->registryIndex_ = i;
    registryHoles_ = 0;
}

// Reads each slot only when it gets there, so a behaviour unregistered by an earlier hook is
// skipped. iterating_ is a count because walks can nest. `fn` must not throw, or the count would
// stay raised and Compact would stop working.
template<class F> void World::ForEachRegistered(F&& fn)
{
    // Indexing (not iterators): hooks may register new behaviours, which are not visited this time.
    ++iterating_;
    std::size_t count = registry_.size();
    for (std::size_t i = 0; i < count; ++i)
        if (Behaviour* b = registry_[i])
            fn(*b);
    --iterating_;
}

void World::RunStarts()
{
    // Taken out first, so behaviours enabled by a Start hook land in the emptied list and wait for
    // the next call.
    auto pending = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& ref : pending) {
        Behaviour* b = ref.Get();
        // One disabled before its Start is dropped here; enabling it again queues it anew, since
        // started_ is still false.
        if (!b || b->started_ || !b->enableCalled_)
            continue;
        b->started_ = true;
        CallHook(*b, &Behaviour::Start);
    }
}

void World::RunUpdates()
{
    ForEachRegistered([this](Behaviour& b) {
        // A behaviour enabled by a hook of this frame phase has not had its Start yet, so it gets
        // no update before RunStarts has reached it.
        if (b.started_ && b.enableCalled_)
            CallHook(b, &Behaviour::Update);
    });
}

void World::RunLateUpdates()
{
    ForEachRegistered([this](Behaviour& b) {
        if (b.started_ && b.enableCalled_)
            CallHook(b, &Behaviour::LateUpdate);
    });
}

void World::RunGui()
{
    ForEachRegistered([this](Behaviour& b) {
        if (b.started_ && b.enableCalled_)
            CallHook(b, &Behaviour::OnGUI);
    });
}

void World::BroadcastQuit()
{
    // Unlike the update phases this has no filter, so disabled and not yet started behaviours are
    // told as well.
    ForEachRegistered([this](Behaviour& b) { CallHook(b, &Behaviour::OnApplicationQuit); });
}

void World::BroadcastPause(bool paused)
{
    ForEachRegistered([this, paused](Behaviour& b) {
        // Repeats the steps of CallHook, which only takes hooks without parameters.
        BusyScope scope(*this, b.gameObject_, &b);
        try {
            b.OnApplicationPause(paused);
        } catch (...) {
            Log::Exception(std::current_exception());
        }
    });
}

void World::QueueDestroy(Object& obj) { destroyQueue_.emplace_back(&obj); }

void World::FlushDestroyQueue()
{
    // Destructions queued by hooks form the next round. After 16 rounds (8 * 2) the rest stays
    // queued for the next call, so hooks that keep queueing cannot hold the frame forever.
    for (int round = 0; round < kMaxDestroyRounds * 2 && !destroyQueue_.empty(); ++round) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : queue)
            if (Object* obj = ref.Get())
                Object::DestroyImmediate(obj);
    }
}

// While a hook runs on B, a child of A, destroying A is put off, but destroying a child of B goes
// ahead at once, as the walk only leads upwards.
bool World::ShouldDefer(const GameObject& target) const
{
    // Freeing an object whose hook is on the stack (or an ancestor of it) would pull it from under
    // the running code.
    for (const Busy& busy : busy_)
        for (const GameObject* go = busy.object; go; go = go->parent_)
            if (go == &target)
                return true;
    return false;
}

// Only the component itself counts: a hook of one component can destroy its neighbour on the same
// object at once.
bool World::ShouldDefer(const Component& target) const
{
    return std::any_of(busy_.begin(), busy_.end(), [&](const Busy& b) { return b.component == &target; });
}

void World::FlushDeferredImmediate()
{
    if (flushingDeferred_ || deferredImmediate_.empty())
        return;
    // Hooks run by these destructions open scopes that end in this function again. The flag makes
    // those calls return, and the loop here picks up what they added.
    flushingDeferred_ = true;
    while (!deferredImmediate_.empty()) {
        auto queue = std::move(deferredImmediate_);
        deferredImmediate_.clear();
        for (auto& ref : queue)
            if (Object* obj = ref.Get())
                Object::DestroyImmediate(obj);
    }
    flushingDeferred_ = false;
}

// Sends what SyncComponent has not sent already, then OnDestroy and the destroyed callbacks. Each
// step may free the component, hence the check of `self` after it.
void World::FinishComponent(Component& c)
{
    Ref<Component> self(&c);
    if (c.isBehaviour_) {
        auto& b = static_cast<Behaviour&>(c);
        if (!b.disabledNotified_) {
            b.disabledNotified_ = true;
            b.disabledCallbacks_->Fire(b.disabledCallbacks_);
            if (!self)
                return;
        }
        if (b.inActiveObject_) {
            b.inActiveObject_ = false;
            b.deactivatedCallbacks_->Fire(b.deactivatedCallbacks_);
            if (!self)
                return;
        }
        // A component that never awoke, such as one in a template, gets no OnDestroy, but its
        // destroyed callbacks still fire.
        if (c.awakened_) {
            CallHook(b, &Behaviour::OnDestroy);
            if (!self)
                return;
        }
    }
    c.destroyedCallbacks_->Fire(c.destroyedCallbacks_);
}

void World::MarkSubtreeDead(GameObject& go)
{
    for (auto& c : go.components_) {
        // registry_ holds raw pointers, so the behaviour must leave it before its memory is freed.
        if (c->isBehaviour_)
            Unregister(static_cast<Behaviour&>(*c));
        c->MarkDestroyed();
    }
    go.MarkDestroyed();
    for (auto& child : go.children_)
        MarkSubtreeDead(*child);
}

// Runs the hooks of the whole subtree while it is still in place, then marks it dead, then frees
// it. A target with running code is put off instead, so the object may still exist on return.
void World::DestroyObjectNow(GameObject& go)
{
    if (go.destroying_ || go.IsDestroyed())
        return;
    if (ShouldDefer(go)) {
        deferredImmediate_.emplace_back(&go);
        return;
    }
    // Set before the first hook, so a second call for the same object from inside one returns at
    // the top.
    go.destroying_ = true;
    BusyScope scope(*this, &go, nullptr);
    // Hooks may add components or children; each round picks up those not yet handled. What is
    // left after the last round is freed without hooks.
    for (int round = 0; round < kMaxDestroyRounds; ++round) {
        std::vector<Ref<Component>> components;
        CollectComponents(go, components);
        std::erase_if(components, [](const Ref<Component>& r) { return !r || r->destroyHandled_; });
        if (components.empty())
            break;
        // OnDisable for the enabled ones first (tree order), then OnDestroy.
        for (auto& ref : components)
            if (Component* c = ref.Get())
                SyncComponent(*c);
        for (auto& ref : components) {
            Component* c = ref.Get();
            if (!c || c->destroyHandled_)
                continue;
            // Set before the hooks run, so a hook that destroys this component again has no
            // effect.
            c->destroyHandled_ = true;
            FinishComponent(*c);
        }
    }
    // Hooks may have moved the object out of this subtree's owner list; Detach finds it wherever
    // it is now. A detached object under construction has no owner: its holder frees it.
    MarkSubtreeDead(go);
    // Nested scopes have popped theirs, so the last entry is the one of this scope. It must not
    // point at the object once that is freed, because ShouldDefer follows these pointers.
    busy_.back().object = nullptr;
    auto owned = Detach(go);
    owned.reset();
}

void World::DestroyComponentNow(Component& c)
{
    if (c.destroyHandled_ || c.IsDestroyed() || !c.gameObject_)
        return;
    GameObject& go = *c.gameObject_;
    if (&c == go.transform_) {
        Log::Error(
            "Destroy: the Transform of '" + go.GetName() + "' cannot be destroyed; destroy its GameObject instead.");
        return;
    }
    // Its object's destruction, under way, takes the component with it.
    if (go.DestroyingInHierarchy())
        return;
    if (ShouldDefer(c)) {
        deferredImmediate_.emplace_back(&c);
        return;
    }
    Ref<Component> self(&c);
    c.destroyHandled_ = true;
    // With destroyHandled_ set, SyncComponent sees the component as inactive: it can send
    // OnDisable and the callbacks, but no Awake or OnEnable.
    SyncComponent(c);
    if (!self)
        return;
    FinishComponent(c);
    if (!self)
        return;
    if (c.isBehaviour_)
        Unregister(static_cast<Behaviour&>(c));
    c.MarkDestroyed();
    auto& list = go.components_;
    // Looked up only now, since the hooks may have changed the list and made an earlier iterator
    // invalid.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end())
        list.erase(it);
}

void World::ForceFree(std::vector<std::unique_ptr<GameObject>>& owners)
{
    // All trees are marked before the first is freed, so registry_ points at none of them by then.
    for (auto& root : owners)
        MarkSubtreeDead(*root);
    owners.clear();
}

void World::DestroySceneObjects(Scene& scene)
{
    for (int round = 0; round < kMaxDestroyRounds && !scene.roots_.empty(); ++round) {
        auto roots = scene.GetRootGameObjects();
        // Newest root first, which is the order Detach's search from the back is fast for.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it)
            if (GameObject* go = it->Get())
                DestroyObjectNow(*go);
    }
    if (!scene.roots_.empty()) {
        Log::Warning(
            "Scene '" + scene.GetName() + "': objects kept being created during destruction; freed without hooks.");
        ForceFree(scene.roots_);
    }
}

void World::DestroyEverything()
{
    engine_.Scenes().DestroyAllScenes();
    for (int round = 0; round < kMaxDestroyRounds && !templates_.empty(); ++round) {
        std::vector<Ref<GameObject>> roots;
        for (auto& t : templates_)
            roots.emplace_back(t.get());
        for (auto& root : roots)
            if (GameObject* go = root.Get())
                DestroyObjectNow(*go);
    }
    ForceFree(templates_);
    // These lists are emptied last, because hooks run by the steps above may have added entries.
    destroyQueue_.clear();
    deferredImmediate_.clear();
    pendingStart_.clear();
}

} // namespace engine::detail
