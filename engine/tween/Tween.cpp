/*
 * Runs the life of a tween: settings, moving through delay and loops, control calls and death. All
 * forward movement goes through AdvanceTo, except completing an endless tween, and all backward
 * movement through RewindToStart. Callbacks run in the middle of these steps and may kill the
 * tween, so killed_ is tested again after them. Completing only marks the tween; Finish is the
 * separate step that stops it and kills it if auto-kill is on.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace engine::tween {

Tween::Tween() = default;

Tween& Tween::SetDelay(float seconds)
{
    // An infinite or NaN delay counts as 0 as well.
    delay_ = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    return *this;
}

Tween& Tween::SetLoops(int loops)
{
    loops_ = loops < 0 ? -1 : std::max(1, loops);
    return *this;
}

Tween& Tween::SetEase(Ease ease)
{
    ease_ = ease;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill)
{
    autoKill_ = autoKill;
    return *this;
}

Tween& Tween::SetUpdate(bool independentOfTimeScale)
{
    unscaled_ = independentOfTimeScale;
    return *this;
}

Tween& Tween::SetTarget(Ref<Object> target)
{
    target_ = std::move(target);
    // Remembers that a target was given, so that TargetsGone can tell a destroyed target from one
    // never set. SetLink does the same for the link.
    hasTarget_ = static_cast<bool>(target_);
    return *this;
}

Tween& Tween::SetLink(Ref<GameObject> gameObject)
{
    link_ = std::move(gameObject);
    hasLink_ = static_cast<bool>(link_);
    return *this;
}

Tween& Tween::OnStart(TweenCallback callback)
{
    // There is one slot for each event, so a second call replaces the earlier callback.
    EnsureCallbacks().onStart = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(TweenCallback callback)
{
    EnsureCallbacks().onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnStepComplete(TweenCallback callback)
{
    EnsureCallbacks().onStepComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(TweenCallback callback)
{
    EnsureCallbacks().onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnRewind(TweenCallback callback)
{
    EnsureCallbacks().onRewind = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(TweenCallback callback)
{
    EnsureCallbacks().onKill = std::move(callback);
    return *this;
}

float Tween::FullDuration() const
{
    // An endless tween of no duration lasts only for its delay. Otherwise the loops are added up:
    // a delay of 0.2 and two loops of 0.5 give 1.2.
    if (loops_ < 0)
        return duration_ > 0 ? kInfiniteDuration : delay_;
    return delay_ + duration_ * static_cast<float>(loops_);
}

bool Tween::TargetsGone() const
{
    return (hasTarget_ && !target_) || (hasLink_ && !link_);
}

Tween::Callbacks& Tween::EnsureCallbacks()
{
    if (!callbacks_)
        callbacks_ = std::make_unique<Callbacks>();
    return *callbacks_;
}

void Tween::Fire(TweenCallback Callbacks::*which)
{
    if (!callbacks_ || !((*callbacks_).*which))
        return;
    // A copy: the callback may replace itself.
    TweenCallback callback = (*callbacks_).*which;
    try {
        callback();
    } catch (...) {
        Log::Exception(std::current_exception());
    }
}

// Time only moves forward here: an earlier time is ignored, while an equal one is still processed,
// which lets a tween without delay start at time 0. A true result means the tween is alive, not
// that it moved or is unfinished.
bool Tween::AdvanceTo(double time)
{
    if (killed_)
        return false;
    if (TargetsGone()) {
        Kill();
        return false;
    }
    // No strong reference taken here: whoever advances a tween (the manager's list, a sequence's
    // children, or a control call that holds one) keeps it alive through the callbacks.
    time = std::min(time, static_cast<double>(FullDuration()));
    if (time < time_)
        return true;
    time_ = time;
    if (complete_ || time < delay_)
        return true;

    if (!started_) {
        // Set before the calls, so that code run by them already sees the tween as started.
        started_ = true;
        Startup();
        Fire(&Callbacks::onStart);
        if (killed_)
            return false;
    }

    double elapsed = time - delay_;
    bool finished = false;
    // Handled apart because the loop arithmetic below divides by the duration. All loops count as
    // done at once, and an endless tween of this kind never finishes by itself.
    if (duration_ <= 0) {
        ApplyLoopPosition(0);
        completedLoops_ = std::max(1, loops_);
        finished = loops_ >= 0;
    } else {
        double loopStart = double(completedLoops_) * duration_;
        if (elapsed - loopStart < duration_) {
            // Within the loop that is running: the common case, no loop arithmetic.
            ApplyLoopPosition(static_cast<float>(elapsed - loopStart));
            if (killed_)
                return false;
            Fire(&Callbacks::onUpdate);
            return !killed_;
        }
        bool endless = loops_ < 0;
        double done = std::floor(elapsed / duration_);
        // The cap for endless loops keeps the count within the range of int before the cast.
        int reached = endless ? static_cast<int>(std::min(done, 2.0e9)) : static_cast<int>(std::min(done, double(loops_)));
        finished = !endless && reached >= loops_;
        // A frame far longer than a loop replays at most the last two loop ends.
        completedLoops_ = std::max(completedLoops_, reached - 2);
        while (completedLoops_ < reached) {
            ApplyLoopPosition(duration_);
            if (killed_)
                return false;
            ++completedLoops_;
            Fire(&Callbacks::onStepComplete);
            if (killed_)
                return false;
            // Leaves before the rewind, so the content of a finished tween stays at its end state.
            if (finished && completedLoops_ == reached)
                break;
            RewindContent();
            if (killed_)
                return false;
        }
        if (!finished)
            ApplyLoopPosition(static_cast<float>(elapsed - double(completedLoops_) * duration_));
        if (killed_)
            return false;
    }

    Fire(&Callbacks::onUpdate);
    if (killed_)
        return false;
    if (finished) {
        // Set before the callback, so a Restart or Rewind made inside it clears the flag and is
        // not undone afterwards. Finish is not called here, which leaves a sequence's children
        // alive for its next loop.
        complete_ = true;
        Fire(&Callbacks::onComplete);
    }
    return !killed_;
}

void Tween::RewindToStart()
{
    if (killed_)
        return;
    // Keeps the tween alive should a callback drop the last outside reference. The tween must
    // therefore be owned by a shared_ptr.
    auto self = shared_from_this();
    // Time spent in the delay counts too: OnRewind is then called although there is no content to
    // put back.
    bool happened = started_ || time_ > 0;
    bool hadStarted = started_;
    time_ = 0;
    completedLoops_ = 0;
    complete_ = false;
    started_ = false;
    if (hadStarted)
        RewindContent();
    if (happened && !killed_)
        Fire(&Callbacks::onRewind);
}

// A killed tween is refused silently, a nested one with a warning. Kill does not ask here, which
// is why a child can still be killed on its own.
bool Tween::ControlAllowed(const char* operation) const
{
    if (killed_)
        return false;
    if (parent_ == nullptr)
        return true;
    Log::Warning(std::string("Tween.") + operation + ": a tween inside a sequence is driven by that sequence");
    return false;
}

void Tween::Finish()
{
    playing_ = false;
    if (autoKill_)
        Kill();
}

void Tween::Play()
{
    if (ControlAllowed("Play"))
        playing_ = true;
}

void Tween::Pause()
{
    if (ControlAllowed("Pause"))
        playing_ = false;
}

void Tween::TogglePause()
{
    if (ControlAllowed("TogglePause"))
        playing_ = !playing_;
}

void Tween::Restart(bool includeDelay)
{
    if (!ControlAllowed("Restart"))
        return;
    RewindToStart();
    // Places the clock at the end of the delay with started_ still false, so the next advance runs
    // the start steps at once.
    if (!includeDelay)
        time_ = delay_;
    // The OnRewind callback may have killed the tween.
    playing_ = !killed_;
}

void Tween::Rewind(bool includeDelay)
{
    if (!ControlAllowed("Rewind"))
        return;
    RewindToStart();
    if (!includeDelay)
        time_ = delay_;
    playing_ = false;
}

void Tween::Complete()
{
    if (!ControlAllowed("Complete") || complete_)
        return;
    auto self = shared_from_this();
    if (loops_ >= 0) {
        // The full duration is finite here, so the normal path replays the last loop ends and
        // makes the usual calls.
        AdvanceTo(FullDuration());
    } else {
        // Endless: the end of the loop that is running counts as the end.
        if (TargetsGone()) {
            Kill();
            return;
        }
        if (!started_) {
            started_ = true;
            Startup();
            Fire(&Callbacks::onStart);
        }
        if (killed_)
            return;
        ApplyLoopPosition(duration_);
        ++completedLoops_;
        // Moves the clock to match the loop count: with a delay of 0.2, loops of 0.5 and the
        // fourth loop running, the count becomes 4 and the time 2.2.
        time_ = delay_ + double(duration_) * completedLoops_;
        complete_ = true;
        Fire(&Callbacks::onComplete);
    }
    if (!killed_)
        Finish();
}

void Tween::Kill(bool complete)
{
    if (killed_)
        return;
    auto self = shared_from_this();
    if (complete && !complete_ && parent_ == nullptr) {
        bool autoKill = autoKill_;
        // With auto-kill on, Complete would itself kill the tween through Finish. Turning it off
        // for the call leaves the killing to the steps below, and the setting is put back
        // afterwards.
        autoKill_ = false;
        Complete();
        autoKill_ = autoKill;
        // A callback, or a target that is gone, may have killed the tween during Complete; going
        // on would call OnKill twice.
        if (killed_)
            return;
    }
    // Set before the content and the callback are reached, so a Kill made from either returns at
    // once. A sequence's children die before its own OnKill is called.
    killed_ = true;
    playing_ = false;
    KillContent();
    Fire(&Callbacks::onKill);
}

void Tween::Goto(float position, bool andPlay)
{
    if (!ControlAllowed("Goto"))
        return;
    auto self = shared_from_this();
    // An infinite or NaN position goes to the start.
    double target = std::isfinite(position) ? std::max(0.0f, position) : 0.0;
    // AdvanceTo ignores earlier times, so going back means rewinding first and then playing
    // forward to the target.
    if (target < time_)
        RewindToStart();
    AdvanceTo(target);
    playing_ = andPlay && !complete_ && !killed_;
}

} // namespace engine::tween
