/*
 * Builds a scene and hands out its roots as weak Refs, in stored order, while the scene keeps
 * ownership.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

namespace engine {

Scene::Scene(std::string name) : name_(std::move(name)) { }

// Defaulted here because deleting the roots needs the complete GameObject type.
Scene::~Scene() = default;

std::vector<Ref<GameObject>> Scene::GetRootGameObjects() const
{
    std::vector<Ref<GameObject>> out;
    out.reserve(roots_.size());
    for (const auto& root : roots_)
        out.emplace_back(root.get());
    return out;
}

} // namespace engine
