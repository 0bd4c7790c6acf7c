#pragma once
// The per-engine input state behind Keyboard and InputAction: the queue of injected key changes,
// the keys' state, and the enabled actions, all advanced in the frame's input step.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Key.h"

namespace engine::input {

class InputAction;

namespace detail {

class InputSystem {
public:
    explicit InputSystem(Engine& engine);
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;
    ~InputSystem();

    // The current engine's system, created on first use; throws std::logic_error without one.
    static InputSystem& Current();
    // The current engine's system when it exists, else nullptr.
    static InputSystem* Find();

    // `afterSteps` input steps pass before the change is applied.
    void Queue(Key key, bool down, int afterSteps = 0);

    bool IsDown(Key key) const { return keys_[Index(key)].down; }
    bool WentDownThisFrame(Key key) const;
    bool WentUpThisFrame(Key key) const;

    // An action slot holds the action while it lives and is cleared by its destructor.
    void Watch(const std::shared_ptr<InputAction*>& slot);
    void Unwatch(const std::shared_ptr<InputAction*>& slot);

    // The input step: applies the queued changes, telling the watching actions of each.
    void Step();

private:
    struct KeyState {
        bool down = false;
        int downFrame = -1;
        int upFrame = -1;
    };
    struct Change {
        Key key;
        bool down;
        int afterSteps;
    };

    static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
    void Apply(Key key, bool down);

    Engine& engine_;
    HookId hook_ = 0;
    std::array<KeyState, kKeyCount> keys_ {};
    std::vector<Change> queue_;
    std::vector<std::shared_ptr<InputAction*>> watching_;
};

} // namespace detail
} // namespace engine::input
