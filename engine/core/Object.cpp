/*
 * Numbers objects from an atomic counter and gives each one its liveness block; both static
 * destroy calls ignore null or already dead objects and defer to the virtual RequestDestroy, whose
 * base version frees no memory.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<std::uint64_t> nextInstanceId {1};
}

Object::Object(std::string name)
    : name_(std::move(name)), instanceId_(nextInstanceId++), control_(std::make_shared<detail::ObjectControl>())
{
    control_->object = this;
}

Object::~Object()
{
    control_->alive = false;
    control_->object = nullptr;
}

void Object::RequestDestroy(bool) { MarkDestroyed(); }

void Object::Destroy(Object* obj)
{
    if (!obj || obj->IsDestroyed())
        return;
    obj->RequestDestroy(false);
}

void Object::DestroyImmediate(Object* obj)
{
    if (!obj || obj->IsDestroyed())
        return;
    obj->RequestDestroy(true);
}

} // namespace engine
