#pragma once
// Base of everything the engine tracks by identity and liveness (scene objects, components).
// Liveness lives in a control block shared with every Ref, so a Ref never dangles: once the object
// is destroyed the block says so, even after the memory is gone.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class GameObject;
class Object;

namespace detail {
class World;
struct ObjectControl {
    Object* object = nullptr;
    bool alive = true;
};
} // namespace detail

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::uint64_t GetInstanceId() const { return instanceId_; }
    // True once destruction has been carried out; an object whose Destroy is still pending is alive.
    bool IsDestroyed() const { return !control_->alive; }

    // Destroys at the end of the current frame (or of the next one, between frames). A GameObject
    // takes its children and components with it.
    static void Destroy(Object* obj);
    static void DestroyImmediate(Object* obj);
    // Moves a root object into the scene that survives scene loads; a child object is refused with a
    // warning (nothing is kept).
    static void DontDestroyOnLoad(GameObject* obj);

    const std::shared_ptr<detail::ObjectControl>& Control() const { return control_; }

protected:
    explicit Object(std::string name = {});

    // The kind-specific part of Destroy/DestroyImmediate. The base (a plain object nobody owns in a
    // scene) just ends its liveness.
    virtual void RequestDestroy(bool immediate);
    void MarkDestroyed() { control_->alive = false; }

private:
    friend class detail::World;

    std::string name_;
    std::uint64_t instanceId_;
    std::shared_ptr<detail::ObjectControl> control_;
};

} // namespace engine
