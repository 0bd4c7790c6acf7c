/*
 * Runs once a frame from the hook that the constructor registers, stepping through `tweens_`.
 * While a pass runs, `updating_` sends new tweens to `added_` and holds back removal, so the list
 * being walked keeps its size and order. Compact then drops killed and nested tweens and merges
 * the newcomers.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace engine::tween {

TweenManager::TweenManager(Engine& engine)
    : engine_(engine)
    , hook_(engine.AddFrameHook(FramePhase::Animation, [this] { Update(Time::DeltaTime(), Time::UnscaledDeltaTime()); }))
{
}

TweenManager::~TweenManager()
{
    // The hook's callback captures `this`, so it must not outlast the manager.
    engine_.RemoveFrameHook(hook_);
}

void TweenManager::Add(TweenPtr tween)
{
    if (!tween)
        return;
    (updating_ ? added_ : tweens_).push_back(std::move(tween));
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime)
{
    updating_ = true;
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        Tween& t = *tweens_[i];
        // A tween is added as a root and may be nested later; Compact then removes it from this
        // list.
        if (!t.IsPlaying() || t.IsNested())
            continue;
        float dt = t.IsIndependentOfTimeScale() ? unscaledDeltaTime : deltaTime;
        if (t.AdvanceTo(t.time_ + dt) && t.IsComplete())
            t.Finish();
    }
    updating_ = false;
    Compact();
}

void TweenManager::Compact()
{
    // Only the manager's share is released; a tween that others hold stays allocated.
    std::erase_if(tweens_, [](const TweenPtr& t) { return !t->IsActive() || t->IsNested(); });
    if (added_.empty())
        return;
    // Newcomers are checked too, as one may have been killed or nested during the pass that made
    // it.
    for (auto& t : added_)
        if (t->IsActive() && !t->IsNested())
            tweens_.push_back(std::move(t));
    added_.clear();
}

int TweenManager::KillTarget(const Object* target, bool complete)
{
    // Null would otherwise match the tweens that have no target.
    if (target == nullptr)
        return 0;
    int killed = 0;
    auto kill = [&](std::vector<TweenPtr> list) {
        for (auto& t : list) {
            // Activity is tested at each step because an earlier kill's callback may already have
            // killed a later entry in the copy.
            if (t->IsActive() && !t->IsNested() && t->Target().Get() == target) {
                t->Kill(complete);
                ++killed;
            }
        }
    };
    // Copies: a kill callback may make new tweens.
    kill(tweens_);
    kill(added_);
    // Erasing during a pass would shift the entries under Update's index; its own Compact cleans
    // up instead.
    if (!updating_)
        Compact();
    return killed;
}

std::size_t TweenManager::ActiveCount() const
{
    // Killed tweens can stay in either list until the next Compact, so list sizes would count too
    // many.
    auto live = [](const TweenPtr& t) { return t->IsActive() && !t->IsNested(); };
    return std::count_if(tweens_.begin(), tweens_.end(), live) + std::count_if(added_.begin(), added_.end(), live);
}

} // namespace engine::tween
