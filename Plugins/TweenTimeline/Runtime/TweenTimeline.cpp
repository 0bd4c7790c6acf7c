/*
 * Builds a single tween sequence from the components on a game object and hands it to callers
 * playing or restarted. Play and Restart both go through Build, which does nothing while a
 * sequence is held. A kill clears the held pointer, so the next call builds again.
 */
#include "Plugins/TweenTimeline/Runtime/TweenTimeline.h"

#include "Plugins/TweenTimeline/Runtime/ITweenAnimation.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/tween/Tweens.h"

namespace Kestro {

using engine::tween::SequencePtr;

void TweenTimeline::Build()
{
    if (sequence_)
        return;
    SequencePtr sequence = engine::tween::Tweens::Sequence();
    sequence_ = sequence;
    sequence->SetLink(GetGameObject());
    engine::Ref<TweenTimeline> self(this);
    // The raw pointer identifies this sequence in the callback, so a late kill of an older one
    // cannot clear its successor.
    const engine::tween::Tween* built = sequence.get();
    sequence->OnKill([self, built] {
        if (TweenTimeline* timeline = self.Get(); timeline && timeline->sequence_.get() == built)
            timeline->sequence_ = nullptr;
    });

    building_ = true;
    for (const auto& behaviour : GetGameObject()->GetComponents<engine::Behaviour>()) {
        if (!behaviour)
            continue;
        if (auto* authored = dynamic_cast<engine::tween::TweenAnimation*>(behaviour.Get())) {
            if (authored->isValid && authored->isActive)
                sequence->Insert(0, authored->CreateTween(true, true));
            // An authored tween component stops here, so it cannot be inserted a second time
            // through the ITweenAnimation test below.
            continue;
        }
        auto* child = dynamic_cast<ITweenAnimation*>(behaviour.Get());
        if (child == nullptr || !child->IsValid() || !child->IsActive())
            continue;
        if (engine::tween::TweenPtr tween = child->CreateTween(true, true))
            sequence->Insert(0, std::move(tween));
    }
    building_ = false;
}

SequencePtr TweenTimeline::Play()
{
    Build();
    SequencePtr sequence = sequence_;
    if (sequence)
        sequence->Play();
    return sequence;
}

SequencePtr TweenTimeline::Restart()
{
    Build();
    SequencePtr sequence = sequence_;
    if (sequence)
        sequence->Restart(true);
    return sequence;
}

void TweenTimeline::OnDestroy()
{
    // The local copy keeps the sequence alive while the kill callback clears sequence_.
    if (SequencePtr sequence = sequence_)
        sequence->Kill();
}

} // namespace Kestro

GC_REGISTER_COMPONENT(Kestro::TweenTimeline)
