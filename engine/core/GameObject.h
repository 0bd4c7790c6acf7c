#pragma once
// A scene object: a name, an active flag, a Transform and other components, and child objects.
// The scene owns root objects, an object owns its components and children. Objects created by
// CreateTemplate (and everything below them) live outside every scene: their components exist and
// can be read and copied, but get no lifecycle hook.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    ~GameObject() override;

    // A new active root object in the active scene. Needs a running engine.
    static Ref<GameObject> Create(std::string name);
    // A new active object under `parent` (a template when the parent is one).
    static Ref<GameObject> Create(std::string name, Transform& parent);
    // A new template root: outside every scene, no lifecycle; destroyed with the engine or by Destroy.
    static Ref<GameObject> CreateTemplate(std::string name);
    // The first object named `name` active in the hierarchy of a loaded scene.
    static Ref<GameObject> Find(std::string_view name);

    // Adds a T (running Awake/OnEnable when this object is active in a scene). None (with an error)
    // when the object is destroyed or being destroyed, or for a second Transform.
    template<class T> Ref<T> AddComponent()
    {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        static_assert(std::is_default_constructible_v<T> && !std::is_abstract_v<T>,
            "AddComponent needs a default-constructible type");
        const ComponentType& type = ComponentRegistry::Register<T>();
        Component* added = AddComponent(type.CreateInstance());
        return Ref<T>(static_cast<T*>(added));
    }
    // Adds a component made elsewhere (by a registry entry, a module); returns it, or nullptr when
    // refused (see above).
    Component* AddComponent(std::unique_ptr<Component> component);

    template<class T> Ref<T> GetComponent() const
    {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed())
                return Ref<T>(t);
        return {};
    }
    template<class T> std::vector<Ref<T>> GetComponents() const
    {
        std::vector<Ref<T>> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed())
                out.emplace_back(t);
        return out;
    }
    // Searches this object, then its descendants depth-first; inactive objects are skipped unless
    // includeInactive.
    template<class T> Ref<T> GetComponentInChildren(bool includeInactive = false) const
    {
        if (!includeInactive && !ActiveInHierarchy())
            return {};
        if (auto found = GetComponent<T>())
            return found;
        for (const auto& child : children_)
            if (auto found = child->GetComponentInChildren<T>(includeInactive))
                return found;
        return {};
    }
    template<class T> std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const
    {
        std::vector<Ref<T>> out;
        CollectInChildren<T>(includeInactive, out);
        return out;
    }
    // This object, then its ancestors.
    template<class T> Ref<T> GetComponentInParent() const
    {
        for (const GameObject* go = this; go; go = go->parent_)
            if (auto found = go->GetComponent<T>())
                return found;
        return {};
    }

    std::size_t ComponentCount() const { return components_.size(); }
    // All components in order (the Transform first).
    std::vector<Ref<Component>> GetAllComponents() const;

    Transform& GetTransform() { return *transform_; }
    const Transform& GetTransform() const { return *transform_; }

    void SetActive(bool active);
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;

    // The scene the object belongs to; nullptr for templates.
    Scene* GetScene() const { return scene_; }
    bool IsTemplate() const { return template_; }

protected:
    void RequestDestroy(bool immediate) override;

private:
    friend class Transform;
    friend class Scene;
    friend class SceneManager;
    friend class detail::World;

    GameObject(std::string name, Scene* scene, bool isTemplate);

    template<class T> void CollectInChildren(bool includeInactive, std::vector<Ref<T>>& out) const
    {
        if (!includeInactive && !ActiveInHierarchy())
            return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed())
                out.emplace_back(t);
        for (const auto& child : children_)
            child->CollectInChildren<T>(includeInactive, out);
    }
    bool DestroyingInHierarchy() const;

    Scene* scene_ = nullptr;
    bool template_ = false;
    bool activeSelf_ = true;
    bool destroying_ = false;
    bool pendingDestroy_ = false;
    GameObject* parent_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
};

// Deep copy of `original` (a template or a live object) into the active scene, or under `parent`:
// named original name + "(Clone)", serialized fields and enabled flags copied, references to objects
// inside the original remapped to their copies (references outside stay). The copies get their
// lifecycle (Awake/OnEnable in tree order) before this returns, unless they land in a template.
Ref<GameObject> Instantiate(const GameObject& original, Transform* parent = nullptr);

// Instantiates the component's object and returns the copy's counterpart of `original`.
template<class T>
requires std::is_base_of_v<Component, T> Ref<T> Instantiate(const T& original, Transform* parent = nullptr)
{
    Ref<GameObject> source = original.GetGameObject();
    if (!source)
        return {};
    std::vector<Ref<Component>> before = source->GetAllComponents();
    Ref<GameObject> copy = Instantiate(*source, parent);
    if (!copy)
        return {};
    std::vector<Ref<Component>> after = copy->GetAllComponents();
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i].Get() == &original)
            return after[i].template Cast<T>();
    return copy->GetComponent<T>();
}

namespace detail {
// Every loaded scene's objects active in the hierarchy, in scene order (the surviving scene first),
// then tree order.
std::vector<GameObject*> ActiveSceneObjects();
} // namespace detail

// Components of type T on objects active in the hierarchy of the loaded scenes (disabled components
// included; templates never).
template<class T> std::vector<Ref<T>> FindObjectsOfType()
{
    std::vector<Ref<T>> out;
    for (GameObject* go : detail::ActiveSceneObjects())
        for (auto& c : go->GetComponents<T>())
            out.push_back(std::move(c));
    return out;
}

template<class T> Ref<T> FindObjectOfType()
{
    for (GameObject* go : detail::ActiveSceneObjects())
        if (auto c = go->GetComponent<T>())
            return c;
    return {};
}

// Component lookups forwarding to the owning object.
template<class T> Ref<T> Component::GetComponent() const
{
    return gameObject_ ? gameObject_->GetComponent<T>() : Ref<T>();
}
template<class T> std::vector<Ref<T>> Component::GetComponents() const
{
    return gameObject_ ? gameObject_->GetComponents<T>() : std::vector<Ref<T>>();
}
template<class T> Ref<T> Component::GetComponentInChildren(bool includeInactive) const
{
    return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : Ref<T>();
}
template<class T> Ref<T> Component::GetComponentInParent() const
{
    return gameObject_ ? gameObject_->GetComponentInParent<T>() : Ref<T>();
}

} // namespace engine
