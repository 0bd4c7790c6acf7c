/*
 * Maps state names to clips and runs one ClipPlayback per layer. Play looks up the clip, restarts
 * the layer's playback without a fade and writes the first pose immediately; AdvanceAnimation then
 * moves the layers that are still playing. Layers are created when first played on.
 */
#include "engine/animation/Animator.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine::animation {

void Animator::AddState(std::string name, std::shared_ptr<AnimationClip> clip)
{
    // Adding a name again replaces its clip for later Play calls; a layer already playing keeps
    // the old clip through its state.
    states_[std::move(name)] = std::move(clip);
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime)
{
    auto it = states_.find(stateName);
    if (it == states_.end() || !it->second) {
        Log::Warning("Animator on " + GetGameObject()->GetName() + ": no state '" + stateName + "'");
        return;
    }
    Layer& target = layers_[layer < 0 ? 0 : layer];
    target.state = stateName;
    AnimationStatePtr state = target.playback.Start(*GetGameObject(), it->second, 0);
    // The time must be set before Apply, or the pose at 0 would be written first. A normalizedTime
    // of 0.5 on a 2 second clip starts at 1 second.
    state->SetNormalizedTime(normalizedTime);
    target.playback.Apply();
}

AnimationStatePtr Animator::CurrentState(int layer) const
{
    // Looks up with find, so asking about an unused layer does not create it.
    auto it = layers_.find(layer);
    return it == layers_.end() ? nullptr : it->second.playback.State();
}

std::string Animator::CurrentStateName(int layer) const
{
    auto it = layers_.find(layer);
    return it == layers_.end() ? std::string() : it->second.state;
}

void Animator::OnEnable()
{
    Engine::Current().Service<AnimationSystem>().Add(*this);
}

void Animator::OnDisable()
{
    if (auto* system = Engine::Current().FindService<AnimationSystem>())
        system->Remove(*this);
}

void Animator::AdvanceAnimation(float deltaTime, float)
{
    // The map runs in ascending layer order, so where two layers animate the same property the
    // higher one writes last and wins.
    for (auto& [index, layer] : layers_) {
        if (!layer.playback.IsPlaying())
            continue;
        layer.playback.Advance(deltaTime);
        layer.playback.Apply();
    }
}

} // namespace engine::animation

GC_REGISTER_COMPONENT(engine::animation::Animator)
