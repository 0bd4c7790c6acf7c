/*
 * Builds a timeline of child tweens and plays it by handing each child its own local time. The
 * building calls check that the sequence may still change, then go through Place, which keeps the
 * children sorted by start and the duration long enough to hold them. Playback relies on that
 * order to stop at the first child not yet reached. Rewinding and killing are passed on to the
 * children.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace engine::tween {
namespace {

// A callback on a sequence's timeline: a tween of no duration whose completion is the call.
class CallbackTween final : public Tween {
public:
    // With a duration of 0, the first advance that reaches the child completes it and so makes the
    // call. It then counts as complete and is skipped until a rewind, which lets every loop call
    // it once more.
    explicit CallbackTween(TweenCallback callback) { OnComplete(std::move(callback)); }

protected:
    void ApplyLoopPosition(float) override { }
    void RewindContent() override { }
};

// Infinite and NaN times become 0 as negative ones do; a NaN start would break the sorted order of
// the children.
float Sanitized(float seconds)
{
    return std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
}

} // namespace

Sequence::Sequence()
{
    // The ease bends the whole timeline: under OutQuad, a 2 s sequence would show its children at
    // 1.5 s after only 1 s.
    ease_ = Ease::Linear;
}

bool Sequence::Locked(const char* operation) const
{
    if (!IsActive()) {
        Log::Warning(std::string("Sequence.") + operation + ": the sequence has been killed");
        return true;
    }
    // The position is tested too, since a sequence still waiting in its delay has moved without
    // having started.
    if (HasStarted() || Position() > 0) {
        Log::Error(std::string("Sequence.") + operation + ": a sequence cannot change once it has started");
        return true;
    }
    return false;
}

bool Sequence::Accepts(const TweenPtr& tween, const char* operation) const
{
    if (Locked(operation))
        return false;
    const char* problem = nullptr;
    if (!tween)
        problem = "no tween given";
    else if (!tween->IsActive())
        problem = "the tween has been killed";
    else if (tween->IsNested())
        problem = "the tween is already in a sequence";
    // A root ancestor has no parent and so passes the nesting test above; only this walk up the
    // parents finds it. Accepting it would make a cycle in which each sequence drives the other.
    for (const Tween* t = this; problem == nullptr && t != nullptr; t = t->parent_)
        if (t == tween.get())
            problem = "a sequence cannot contain itself";
    if (problem == nullptr)
        return true;
    Log::Error(std::string("Sequence.") + operation + ": " + problem);
    return false;
}

void Sequence::Place(float at, TweenPtr tween)
{
    // Endless loops would make the full duration, and with it the sequence's, infinite.
    if (tween->loops_ < 0) {
        Log::Warning("Sequence: a tween with endless loops plays once inside a sequence");
        tween->loops_ = 1;
    }
    // A root tween that already ran starts over under the sequence's clock.
    tween->RewindToStart();
    tween->parent_ = this;
    tween->playing_ = false;
    // upper_bound puts a child after those with the same start, so equal starts play in the order
    // they were added: with starts 0, 1, 1 and 2, a new child at 1 goes to index 3.
    auto pos = std::upper_bound(
        children_.begin(), children_.end(), at, [](float t, const Child& c) { return t < c.at; });
    duration_ = std::max(duration_, at + tween->FullDuration());
    children_.insert(pos, Child {at, std::move(tween)});
    lastPlaced_ = at;
}

// Every start moves by the same amount, so the order holds. lastPlaced_ moves along, so a later
// Join still starts with the same child.
void Sequence::Shift(float seconds)
{
    for (auto& child : children_)
        child.at += seconds;
    lastPlaced_ += seconds;
    duration_ += seconds;
}

// Starts at the current end, trailing intervals included: after a 1 s tween and a 0.5 s interval,
// the next one starts at 1.5.
Sequence& Sequence::Append(TweenPtr tween)
{
    if (Accepts(tween, "Append"))
        Place(duration_, std::move(tween));
    return *this;
}

Sequence& Sequence::Join(TweenPtr tween)
{
    if (Accepts(tween, "Join"))
        Place(lastPlaced_, std::move(tween));
    return *this;
}

Sequence& Sequence::Insert(float atPosition, TweenPtr tween)
{
    if (Accepts(tween, "Insert"))
        Place(Sanitized(atPosition), std::move(tween));
    return *this;
}

Sequence& Sequence::Prepend(TweenPtr tween)
{
    if (!Accepts(tween, "Prepend"))
        return *this;
    // Place cuts endless loops to one, so the room is measured for one loop here; FullDuration
    // would still be infinite. With a delay of 0.2 and a duration of 0.5, a child at 1 moves to
    // 1.7.
    float span = tween->loops_ < 0 ? tween->Delay() + tween->Duration() : tween->FullDuration();
    Shift(span);
    Place(0, std::move(tween));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds)
{
    if (!Locked("AppendInterval"))
        duration_ += Sanitized(seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds)
{
    if (!Locked("PrependInterval"))
        Shift(Sanitized(seconds));
    return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback callback)
{
    if (!Locked("AppendCallback"))
        Place(duration_, std::make_shared<CallbackTween>(std::move(callback)));
    return *this;
}

Sequence& Sequence::InsertCallback(float atPosition, TweenCallback callback)
{
    if (!Locked("InsertCallback"))
        Place(Sanitized(atPosition), std::make_shared<CallbackTween>(std::move(callback)));
    return *this;
}

void Sequence::ApplyLoopPosition(float position)
{
    // A sequence made only of callbacks at 0 has no duration; it stays at 0 instead of dividing by
    // it.
    float t = duration_ > 0 ? duration_ * Evaluate(ease_, position / duration_) : 0;
    // Children are sorted by start, so the first one not reached ends the pass.
    for (auto& child : children_) {
        // A child's callback may have killed the sequence during this pass.
        if (!IsActive())
            return;
        if (t < child.at)
            break;
        Tween& tween = *child.tween;
        if (!tween.IsActive() || tween.IsComplete())
            continue;
        // A child the frame jumped over still gets here: its time is clamped to its own end, so it
        // completes rather than being left halfway.
        tween.AdvanceTo(double(t) - child.at);
    }
}

void Sequence::RewindContent()
{
    // Going backwards means that when several children change the same value, the start of the
    // earliest one is what remains.
    for (auto it = children_.rbegin(); it != children_.rend() && IsActive(); ++it)
        it->tween->RewindToStart();
}

void Sequence::KillContent()
{
    for (auto& child : children_)
        child.tween->Kill();
}

} // namespace engine::tween
