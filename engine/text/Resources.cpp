/*
 * Looks up built-in objects by path and type, with an optional hook in front. Resources::Load
 * calls the installed hook or the default one, and the base class's Load searches the list that
 * AddBuiltIn fills. A hook can pass a request on to that base Load without a loop, since it reads
 * the list directly.
 */
#include "engine/text/Resources.h"

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"

namespace engine::text {
namespace {

struct ResourcesState {
    explicit ResourcesState(Engine&) { }
    std::shared_ptr<ResourcesHook> hook;
    struct BuiltIn {
        std::string path;
        std::unique_ptr<Object> object;
    };
    std::vector<BuiltIn> builtIn;
};

ResourcesState& State() { return Engine::Current().Service<ResourcesState>(); }

ResourcesHook& DefaultHook()
{
    // Shared by the whole process, which works because the hook has no state and finds the current
    // engine's list on each call.
    static ResourcesHook hook;
    return hook;
}

bool IsOfType(const Object& object, std::type_index type)
{
    // The match is exact apart from Object: a stored Material is found as Material or Object, but
    // not as ConfigAsset, its base.
    return type == std::type_index(typeid(Object)) || std::type_index(typeid(object)) == type;
}

} // namespace

Ref<Object> ResourcesHook::Load(const std::string& path, std::type_index type)
{
    for (const auto& entry : State().builtIn)
        if (entry.path == path && IsOfType(*entry.object, type))
            return Ref<Object>(entry.object.get());
    return {};
}

Ref<Object> Resources::Load(const std::string& path, std::type_index type)
{
    // Held for the call, so a hook that replaces itself finishes its own load.
    std::shared_ptr<ResourcesHook> hook = State().hook;
    return hook ? hook->Load(path, type) : DefaultHook().Load(path, type);
}

void Resources::SetOverride(std::shared_ptr<ResourcesHook> hook) { State().hook = std::move(hook); }

const std::shared_ptr<ResourcesHook>& Resources::Override() { return State().hook; }

Ref<Object> Resources::AddBuiltIn(std::string path, std::unique_ptr<Object> object)
{
    if (!object)
        return {};
    auto& list = State().builtIn;
    // Taken before the object is moved into the list, and compared below so that objects of
    // different types can share a path.
    const std::type_index type(typeid(*object));
    // The replaced object is destroyed here, because the list is its owner.
    std::erase_if(list,
        [&](const ResourcesState::BuiltIn& e) { return e.path == path && std::type_index(typeid(*e.object)) == type; });
    Ref<Object> result(object.get());
    list.push_back({std::move(path), std::move(object)});
    return result;
}

} // namespace engine::text
