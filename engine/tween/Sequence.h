#pragma once
// A tween made of tweens and callbacks placed on its own timeline. Each child starts at its
// insertion time plus its own delay; the sequence lasts until its last child ends. Children are
// driven only by the sequence: rewinding the sequence (Restart, Rewind, every new loop) rewinds
// them, latest first; killing it kills them. A sequence cannot change once it has started, and
// refuses a child that is already in a sequence, killed, or the sequence itself or one of its
// ancestors. Endless loops inside a sequence play once.
#include <vector>

#include "engine/tween/Tween.h"

namespace engine::tween {

class Sequence final : public Tween {
public:
    Sequence();

    Sequence& Append(TweenPtr tween);
    // At the insertion time of the child placed last.
    Sequence& Join(TweenPtr tween);
    Sequence& Insert(float atPosition, TweenPtr tween);
    // At 0, moving everything else later by the child's full duration.
    Sequence& Prepend(TweenPtr tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(TweenCallback callback);
    Sequence& InsertCallback(float atPosition, TweenCallback callback);

    std::size_t ChildCount() const { return children_.size(); }

protected:
    void ApplyLoopPosition(float position) override;
    void RewindContent() override;
    void KillContent() override;

private:
    struct Child {
        float at;
        TweenPtr tween;
    };

    bool Locked(const char* operation) const;
    bool Accepts(const TweenPtr& tween, const char* operation) const;
    void Place(float at, TweenPtr tween);
    void Shift(float seconds);

    std::vector<Child> children_;
    float lastPlaced_ = 0;
};

using SequencePtr = std::shared_ptr<Sequence>;

} // namespace engine::tween
