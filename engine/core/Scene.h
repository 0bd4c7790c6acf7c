#pragma once
// A loaded scene: a name and the root objects it owns.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class SceneManager;
namespace detail {
class World;
}

class Scene {
public:
    explicit Scene(std::string name);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& GetName() const { return name_; }
    std::vector<Ref<GameObject>> GetRootGameObjects() const;
    std::size_t RootCount() const { return roots_.size(); }
    // Loaded from the moment SceneManager makes it active until the next load replaces it.
    bool IsLoaded() const { return loaded_; }

private:
    friend class GameObject;
    friend class Object;
    friend class SceneManager;
    friend class Transform;
    friend class detail::World;

    std::string name_;
    bool loaded_ = true;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

} // namespace engine
