#pragma once
// The per-engine driver of root tweens: in the frame's animation phase it advances every playing
// root tween by the frame's scaled or unscaled time, completes and auto-kills those that end, and
// drops the killed ones. Tweens made during that pass start in the next frame.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"

namespace engine::tween {

class TweenManager {
public:
    explicit TweenManager(Engine& engine);
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;
    ~TweenManager();

    void Add(TweenPtr tween);
    void Update(float deltaTime, float unscaledDeltaTime);
    // Kills the root tweens whose target is `target`; returns how many.
    int KillTarget(const Object* target, bool complete);
    // Root tweens not killed (playing or paused).
    std::size_t ActiveCount() const;

private:
    void Compact();

    Engine& engine_;
    HookId hook_;
    std::vector<TweenPtr> tweens_;
    std::vector<TweenPtr> added_;
    bool updating_ = false;
};

} // namespace engine::tween
