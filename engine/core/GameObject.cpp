/*
 * Builds scene objects and templates, gives them components and answers queries over the tree. An
 * object is owned by its scene's root list, its parent's child list or the world's template list,
 * while callers get a Ref. Changes that can start or stop components are handed to the World after
 * the object's own state is updated, and a null scene_ keeps templates out of that step. Searches
 * by name run over the flat list that ActiveSceneObjects builds.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeName.h"
#include "engine/core/detail/World.h"

namespace engine {

// The Transform is wired by hand because AddComponent refuses one. It goes in first, so it sits at
// index 0 of components_.
GameObject::GameObject(std::string name, Scene* scene, bool isTemplate)
    : Object(std::move(name)), scene_(scene), template_(isTemplate)
{
    auto transform = std::make_unique<Transform>();
    transform->gameObject_ = this;
    transform->type_ = &ComponentRegistry::Register<Transform>();
    transform_ = transform.get();
    components_.push_back(std::move(transform));
}

GameObject::~GameObject()
{
    // Children first, so no child outlives the parent pointer it holds.
    children_.clear();
    // Cleared in the body, so the object's other members are still alive while component
    // destructors run.
    components_.clear();
}

Ref<GameObject> GameObject::Create(std::string name)
{
    Scene& scene = Engine::Current().Scenes().GetActiveScene();
    auto go = detail::World::NewObject(std::move(name), &scene, false);
    GameObject* raw = go.get();
    scene.roots_.push_back(std::move(go));
    return Ref<GameObject>(raw);
}

Ref<GameObject> GameObject::Create(std::string name, Transform& parent)
{
    // Scene and template flag come from the parent, so a child of a template has a null scene_
    // too.
    GameObject& p = *parent.gameObject_;
    auto go = detail::World::NewObject(std::move(name), p.scene_, p.template_);
    GameObject* raw = go.get();
    raw->parent_ = &p;
    p.children_.push_back(std::move(go));
    return Ref<GameObject>(raw);
}

Ref<GameObject> GameObject::CreateTemplate(std::string name)
{
    auto& templates = Engine::Current().GetWorld().Templates();
    auto go = detail::World::NewObject(std::move(name), nullptr, true);
    GameObject* raw = go.get();
    templates.push_back(std::move(go));
    return Ref<GameObject>(raw);
}

Ref<GameObject> GameObject::Find(std::string_view name)
{
    for (GameObject* go : detail::ActiveSceneObjects())
        if (go->GetName() == name)
            return Ref<GameObject>(go);
    return {};
}

// Takes ownership even when it refuses: a rejected component is destroyed on return. A null
// argument is refused without a log entry.
Component* GameObject::AddComponent(std::unique_ptr<Component> component)
{
    if (!component)
        return nullptr;
    if (IsDestroyed() || DestroyingInHierarchy()) {
        Log::Error("AddComponent: '" + GetName() + "' is destroyed or being destroyed.");
        return nullptr;
    }
    if (dynamic_cast<Transform*>(component.get())) {
        Log::Error("AddComponent: '" + GetName() + "' already has its Transform.");
        return nullptr;
    }
    if (component->DisallowMultipleComponent()) {
        const Component& added = *component;
        for (const auto& existing : components_) {
            const Component& other = *existing;
            // Compares exact dynamic types, so a component of a derived class does not count as a
            // duplicate of its base.
            if (!other.IsDestroyed() && typeid(other) == typeid(added)) {
                Log::Error("AddComponent: '" + GetName() + "' already has a " + TypeNameOf(typeid(added))
                    + ", of which an object can hold only one.");
                return nullptr;
            }
        }
    }
    if (!component->type_) {
        const Component& made = *component;
        component->type_ = ComponentRegistry::FindByType(typeid(made));
    }
    component->gameObject_ = this;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    // Comes last because the sync can run hooks, and these must find the component already owned
    // and listed.
    if (scene_)
        Engine::Current().GetWorld().SyncComponent(*raw);
    return raw;
}

std::vector<Ref<Component>> GameObject::GetAllComponents() const
{
    std::vector<Ref<Component>> out;
    out.reserve(components_.size());
    for (const auto& c : components_)
        out.emplace_back(c.get());
    return out;
}

void GameObject::SetActive(bool active)
{
    if (activeSelf_ == active || IsDestroyed())
        return;
    // Children keep their own flags; ActiveInHierarchy combines them, so an active child of an
    // inactive parent reports false.
    activeSelf_ = active;
    if (scene_)
        Engine::Current().GetWorld().SyncTree(*this);
}

bool GameObject::ActiveInHierarchy() const
{
    for (const GameObject* go = this; go; go = go->parent_)
        if (!go->activeSelf_)
            return false;
    return true;
}

// Looks at ancestors too, so AddComponent also refuses objects below one that is being destroyed.
bool GameObject::DestroyingInHierarchy() const
{
    for (const GameObject* go = this; go; go = go->parent_)
        if (go->destroying_)
            return true;
    return false;
}

void GameObject::RequestDestroy(bool immediate)
{
    detail::World& world = Engine::Current().GetWorld();
    if (immediate) {
        world.DestroyObjectNow(*this);
        return;
    }
    // Keeps a repeated deferred request from queueing the object twice. An immediate request does
    // not look at this flag.
    if (pendingDestroy_)
        return;
    pendingDestroy_ = true;
    world.QueueDestroy(*this);
}

namespace detail {

std::vector<GameObject*> ActiveSceneObjects()
{
    std::vector<GameObject*> out;
    if (!Engine::HasCurrent())
        return out;
    std::vector<GameObject*> stack;
    for (Scene* scene : Engine::Current().Scenes().LoadedScenes()) {
        auto roots = scene->GetRootGameObjects();
        // Pushed in reverse so that popping restores the order. With roots A and D, and B and C
        // under A, the result is A, B, C, D.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it)
            stack.push_back(it->Get());
        while (!stack.empty()) {
            GameObject* go = stack.back();
            stack.pop_back();
            // Skipping an object also skips its subtree, so testing ActiveSelf is enough to prove
            // activity in the hierarchy.
            if (!go || !go->ActiveSelf() || go->IsDestroyed())
                continue;
            out.push_back(go);
            Transform& t = go->GetTransform();
            for (int i = t.ChildCount() - 1; i >= 0; --i)
                stack.push_back(t.GetChild(i)->GetGameObject().Get());
        }
    }
    return out;
}

} // namespace detail
} // namespace engine
