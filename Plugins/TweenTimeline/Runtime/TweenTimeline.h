#pragma once
// Gathers the tween-producing components of its object (the authored tween component and every
// ITweenAnimation child) into one master sequence, each child's tween inserted at 0 and placed by
// its own delay. The sequence is built on the first Play or Restart, reused while it lives, and
// built anew (every child asked for a fresh tween) once the tweening library has killed it. It
// dies with the object.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/tween/Sequence.h"

namespace Kestro {

class TweenTimeline : public engine::Behaviour {
public:
    // Builds the master sequence if there is none, then plays it.
    engine::tween::SequencePtr Play();
    void DOPlay() { Play(); }
    // Builds it if there is none, then restarts it from the beginning, its delay included.
    engine::tween::SequencePtr Restart();
    const engine::tween::SequencePtr& Sequence() const { return sequence_; }

    // Whether this timeline's sequence is being built right now (links use it to refuse cycles).
    bool IsBuilding() const { return building_; }

protected:
    void OnDestroy() override;

private:
    void Build();

    engine::tween::SequencePtr sequence_;
    bool building_ = false;
};

} // namespace Kestro
