/*
 * Finds or adds the timeline component when it awakes, then plays it on enable if asked to.
 */
#include "Plugins/TweenTimeline/Runtime/TweenTimelinePlayer.h"

#include "engine/core/GameObject.h"

namespace Kestro {

void TweenTimelinePlayer::RegisterFields(engine::FieldTable<TweenTimelinePlayer>& table)
{
    table.Field("playOnEnable", &TweenTimelinePlayer::playOnEnable);
    table.Field("loops", &TweenTimelinePlayer::loops);
}

void TweenTimelinePlayer::Awake()
{
    timeline = GetComponent<TweenTimeline>();
    // The player requires a timeline on its object.
    if (!timeline)
        timeline = GetGameObject()->AddComponent<TweenTimeline>();
}

void TweenTimelinePlayer::OnEnable()
{
    if (!playOnEnable || !timeline)
        return;
    // The loop count is set after Play on each enable, so a changed value also reaches a sequence
    // that was already built.
    if (auto sequence = timeline->Play())
        sequence->SetLoops(loops);
}

} // namespace Kestro

GC_REGISTER_COMPONENT(Kestro::TweenTimelinePlayer)
