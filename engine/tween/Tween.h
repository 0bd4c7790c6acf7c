#pragma once
// A tween: something that advances over time after an optional delay, for one or more loops, and
// calls back at its start, every update, every loop, at completion, at a rewind and when killed.
// Value tweens (Tweener<T>) and sequences (Sequence) derive from it.
//
// Tweens are shared objects (TweenPtr). A killed tween stays a valid object that does nothing and
// reports IsActive() false, so holders may keep it. A root tween is driven by the per-engine
// TweenManager in the frame's animation phase; a tween placed in a sequence is driven by that
// sequence and ignores Play/Pause/Restart of its own (it can still be killed, and is then skipped).
//
//     auto t = Tweens::To<float>([&] { return v; }, [&](float x) { v = x; }, 10.0f, 0.5f);
//     t->SetDelay(0.2f).SetLoops(2).SetEase(Ease::Linear).OnComplete([] { ... });
//
// Safety: a tween with a target (SetTarget) or a link (SetLink) is killed, without touching its
// setters, as soon as that object is destroyed. A callback that throws is logged and the tween goes
// on.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"

namespace engine::tween {

class Sequence;
class TweenManager;
class Tween;
using TweenPtr = std::shared_ptr<Tween>;
using TweenCallback = std::function<void()>;

inline constexpr float kInfiniteDuration = std::numeric_limits<float>::infinity();

class Tween : public std::enable_shared_from_this<Tween> {
public:
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
    virtual ~Tween() = default;

    // Settings. Negative delays count as 0; loops -1 repeats without end, 0 counts as 1.
    Tween& SetDelay(float seconds);
    Tween& SetLoops(int loops);
    Tween& SetEase(Ease ease);
    Tween& SetAutoKill(bool autoKill);
    // True: advances with unscaled time, independent of the time scale.
    Tween& SetUpdate(bool independentOfTimeScale);
    Tween& SetTarget(Ref<Object> target);
    // The tween dies with the object (killed without completing once it is destroyed).
    Tween& SetLink(Ref<GameObject> gameObject);

    Tween& OnStart(TweenCallback callback);
    Tween& OnUpdate(TweenCallback callback);
    Tween& OnStepComplete(TweenCallback callback);
    Tween& OnComplete(TweenCallback callback);
    Tween& OnRewind(TweenCallback callback);
    Tween& OnKill(TweenCallback callback);

    float Delay() const { return delay_; }
    // One loop, without the delay.
    float Duration() const { return duration_; }
    int Loops() const { return loops_; }
    // Delay plus every loop; infinite for endless loops.
    float FullDuration() const;
    Ease GetEase() const { return ease_; }
    bool AutoKill() const { return autoKill_; }
    bool IsIndependentOfTimeScale() const { return unscaled_; }
    const Ref<Object>& Target() const { return target_; }

    bool IsActive() const { return !killed_; }
    bool IsPlaying() const { return playing_ && !killed_; }
    bool IsComplete() const { return complete_; }
    bool IsNested() const { return parent_ != nullptr; }
    // Whether it has left its delay since the last rewind.
    bool HasStarted() const { return started_; }
    // Seconds since the start, the delay included.
    float Position() const { return static_cast<float>(time_); }
    int CompletedLoops() const { return completedLoops_; }

    // Control of a root tween. On a nested tween these log a warning and do nothing.
    void Play();
    void Pause();
    void TogglePause();
    // Back to the start and playing; without the delay it starts at once.
    void Restart(bool includeDelay = true);
    // Back to the start and paused.
    void Rewind(bool includeDelay = true);
    // Jumps to the end (the end of the current loop for endless loops) and completes.
    void Complete();
    // Stops for good; with complete, jumps to the end first.
    void Kill(bool complete = false);
    // Jumps to the given position (delay included) and plays or pauses.
    void Goto(float position, bool andPlay = false);

protected:
    Tween();

    // The state at `position` seconds into one loop (0..Duration()), moving forward.
    virtual void ApplyLoopPosition(float position) = 0;
    // The first time the tween leaves its delay.
    virtual void Startup() { }
    // Puts the content back to its start (a value tween sets its start value, a sequence rewinds its
    // children latest first).
    virtual void RewindContent() = 0;
    virtual void KillContent() { }

    float duration_ = 0;
    Ease ease_ = kDefaultEase;

private:
    friend class Sequence;
    friend class TweenManager;

    // Moves forward to `time` (clamped to the full duration). Returns false when the tween died.
    bool AdvanceTo(double time);
    // Back to position 0; calls OnRewind when anything had happened.
    void RewindToStart();
    bool TargetsGone() const;
    bool ControlAllowed(const char* operation) const;
    void Finish();
    struct Callbacks {
        TweenCallback onStart, onUpdate, onStepComplete, onComplete, onRewind, onKill;
    };
    // Calls one callback if it is set; `which` picks it from the set.
    void Fire(TweenCallback Callbacks::*which);

    // The fields read every frame come first, together; the rest after.
    double time_ = 0;
    float delay_ = 0;
    int loops_ = 1;
    int completedLoops_ = 0;
    bool started_ = false;
    bool complete_ = false;
    bool playing_ = true;
    bool killed_ = false;
    bool autoKill_ = true;
    bool unscaled_ = false;
    bool hasTarget_ = false;
    bool hasLink_ = false;
    Sequence* parent_ = nullptr;

    // Made when the first callback is set: most tweens have none.
    std::unique_ptr<Callbacks> callbacks_;
    Callbacks& EnsureCallbacks();

    Ref<Object> target_;
    Ref<GameObject> link_;
};

} // namespace engine::tween
