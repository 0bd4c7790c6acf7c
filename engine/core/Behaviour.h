#pragma once
// A component with lifecycle hooks and an enabled flag. The engine calls the hooks:
// - Awake once, when the component is added to an object active in the hierarchy or when its object
//   first becomes active (disabled components included);
// - OnEnable after Awake while enabled, and again at every re-activation or re-enable;
// - OnDisable at every deactivation or disable, and before destruction;
// - Start once, in the first Start phase after the component was enabled (one enabled during a
//   frame starts in the next frame), before its first Update, and only while enabled;
// - Update / LateUpdate / OnGUI each frame while started and enabled;
// - OnDestroy at destruction, only when Awake ran.
// Objects outside every scene (templates) get no hook. An exception thrown by a hook is logged and
// the frame goes on.
#include <functional>

#include "engine/core/Component.h"

namespace engine {

class Behaviour : public Component {
public:
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // True between OnEnable and OnDisable.
    bool IsActiveAndEnabled() const { return enableCalled_; }

    // Called at every disable and before destruction (once, when the destruction does not follow a
    // disable).
    [[nodiscard]] Connection OnDisabled(std::function<void()> callback);
    // Called whenever the behaviour's object stops being active in the hierarchy (whether or not the
    // behaviour itself is enabled) and before destruction; not when the behaviour alone is disabled.
    [[nodiscard]] Connection OnDeactivated(std::function<void()> callback);

protected:
    Behaviour();

    virtual void Awake() { }
    virtual void OnEnable() { }
    virtual void Start() { }
    virtual void Update() { }
    virtual void LateUpdate() { }
    virtual void OnGUI() { }
    virtual void OnDisable() { }
    virtual void OnDestroy() { }
    virtual void OnApplicationQuit() { }
    virtual void OnApplicationPause(bool paused) { (void)paused; }

private:
    friend class detail::World;
    friend class GameObject;

    static constexpr std::size_t kNotRegistered = static_cast<std::size_t>(-1);

    bool enabled_ = true;
    bool enableCalled_ = false;
    bool started_ = false;
    bool disabledNotified_ = false;
    bool inActiveObject_ = false;
    std::size_t registryIndex_ = kNotRegistered;
    std::shared_ptr<Callbacks> disabledCallbacks_ = std::make_shared<Callbacks>();
    std::shared_ptr<Callbacks> deactivatedCallbacks_ = std::make_shared<Callbacks>();
};

} // namespace engine
