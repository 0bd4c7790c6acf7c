#pragma once
// The state machine component: named states, each playing a clip, one state at a time per layer.
// Play switches a layer to a state from a normalised time; the layers advance on game time while
// the component is enabled.
#include <map>
#include <memory>
#include <string>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/ClipPlayback.h"
#include "engine/core/Behaviour.h"

namespace engine::animation {

class Animator : public Behaviour, private IAnimated {
public:
    void AddState(std::string name, std::shared_ptr<AnimationClip> clip);
    bool HasState(const std::string& name) const { return states_.count(name) != 0; }

    // An unknown state is logged and changes nothing. A negative layer means layer 0.
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = 0);
    // The state a layer plays, or none.
    AnimationStatePtr CurrentState(int layer = 0) const;
    std::string CurrentStateName(int layer = 0) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Layer {
        std::string state;
        ClipPlayback playback;
    };

    void AdvanceAnimation(float deltaTime, float unscaledDeltaTime) override;

    std::map<std::string, std::shared_ptr<AnimationClip>> states_;
    std::map<int, Layer> layers_;
};

} // namespace engine::animation
