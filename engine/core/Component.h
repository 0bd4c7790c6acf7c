#pragma once
// A part of a GameObject, owned by it. Plain components (Transform, data holders) get no lifecycle
// hooks; Behaviour adds them. A component lives until its own destruction or its object's.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Connection.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class Transform;
class ComponentType;
namespace detail {
class World;
}

class Component : public Object {
public:
    ~Component() override;

    // None only while the component is being constructed or after destruction.
    Ref<GameObject> GetGameObject() const;
    Transform& GetTransform() const;

    // Lookups on the owning object (defined in GameObject.h).
    template<class T> Ref<T> GetComponent() const;
    template<class T> std::vector<Ref<T>> GetComponents() const;
    template<class T> Ref<T> GetComponentInChildren(bool includeInactive = false) const;
    template<class T> Ref<T> GetComponentInParent() const;

    // Called once when this component is destroyed (after OnDestroy), for engine kinds above core
    // (routines, cancellation). The registration ends with the Connection.
    [[nodiscard]] Connection OnDestroyed(std::function<void()> callback);

    // The registered type this component was made as (nullptr for an unregistered type).
    const ComponentType* GetComponentType() const { return type_; }
    // A type that answers true may appear at most once on an object: AddComponent refuses a second.
    virtual bool DisallowMultipleComponent() const { return false; }
    // The registered type's qualified name, else the C++ type's.
    std::string GetTypeName() const;

protected:
    Component();
    void RequestDestroy(bool immediate) override;

private:
    friend class GameObject;
    friend class Transform;
    friend class ComponentType;
    friend class detail::World;

    struct Callbacks {
        std::vector<std::pair<std::uint64_t, std::function<void()>>> entries;
        std::uint64_t last = 0;
        Connection Add(const std::shared_ptr<Callbacks>& self, std::function<void()> callback);
        // Runs a snapshot; entries removed meanwhile are skipped.
        void Fire(const std::shared_ptr<Callbacks>& self);
    };

    GameObject* gameObject_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool isBehaviour_ = false;
    bool awakened_ = false;
    bool destroyHandled_ = false;
    bool pendingDestroy_ = false;
    std::shared_ptr<Callbacks> destroyedCallbacks_ = std::make_shared<Callbacks>();

    friend class Behaviour;
};

} // namespace engine

#include "engine/core/GameObject.h"
