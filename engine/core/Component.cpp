/*
 * Keeps a component's callback lists and routes its destruction. Adding a callback hands out a
 * Connection that removes the entry again, and firing walks a copy so callbacks may change the
 * list. Destroying a component attached to an object goes through the World, at once or queued.
 */
#include "engine/core/Component.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/detail/World.h"

namespace engine {

Connection Component::Callbacks::Add(const std::shared_ptr<Callbacks>& self, std::function<void()> callback)
{
    std::uint64_t id = ++last;
    entries.emplace_back(id, std::move(callback));
    // The weak pointer lets a Connection outlive the component: once the list is gone,
    // disconnecting does nothing. Ids are not reused within a list, so it cannot remove another
    // entry.
    std::weak_ptr<Callbacks> weak = self;
    return Connection([weak, id] {
        auto state = weak.lock();
        if (!state)
            return;
        auto& list = state->entries;
        list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& e) { return e.first == id; }), list.end());
    });
}

void Component::Callbacks::Fire(const std::shared_ptr<Callbacks>& self)
{
    // Callbacks added while firing are not in the copy and wait for the next Fire.
    auto snapshot = entries;
    for (auto& [id, fn] : snapshot) {
        bool present = std::any_of(
            self->entries.begin(), self->entries.end(), [id = id](const auto& e) { return e.first == id; });
        if (!present)
            continue;
        // A throwing callback is logged so that the remaining ones still run.
        try {
            fn();
        } catch (...) {
            Log::Exception(std::current_exception());
        }
    }
}

Component::Component() = default;
Component::~Component() = default;

Ref<GameObject> Component::GetGameObject() const { return Ref<GameObject>(gameObject_); }

Transform& Component::GetTransform() const
{
    if (!gameObject_)
        throw NullReferenceError("Component has no GameObject.");
    return gameObject_->GetTransform();
}

Connection Component::OnDestroyed(std::function<void()> callback)
{
    if (!callback)
        return {};
    return destroyedCallbacks_->Add(destroyedCallbacks_, std::move(callback));
}

std::string Component::GetTypeName() const { return type_ ? type_->Name() : TypeNameOf(typeid(*this)); }

void Component::RequestDestroy(bool immediate)
{
    if (!gameObject_) {
        Object::RequestDestroy(immediate);
        return;
    }
    detail::World& world = Engine::Current().GetWorld();
    if (immediate) {
        world.DestroyComponentNow(*this);
        return;
    }
    // Repeated deferred requests queue the component only once.
    if (pendingDestroy_)
        return;
    pendingDestroy_ = true;
    world.QueueDestroy(*this);
}

} // namespace engine
