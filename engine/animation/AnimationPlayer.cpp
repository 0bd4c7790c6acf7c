/*
 * Connects one ClipPlayback to the frame loop. Play binds a clip, the animation system then calls
 * AdvanceAnimation while the component is enabled, and each call moves the time before writing the
 * pose. Disabling only leaves the system, so an unfinished clip goes on from the same time when
 * enabled again.
 */
#include "engine/animation/AnimationPlayer.h"

#include "engine/core/GameObject.h"

namespace engine::animation {

void AnimationPlayer::RegisterFields(FieldTable<AnimationPlayer>& table)
{
    table.Field("updateMode", &AnimationPlayer::updateMode);
}

AnimationStatePtr AnimationPlayer::Play(std::shared_ptr<AnimationClip> clip, float fadeDuration, FadeMode mode)
{
    if (!clip) {
        playback_.Stop();
        return nullptr;
    }
    // NormalizedSpeed scales by the clip's length: 0.25 on a 2 second clip fades for 0.5 seconds.
    float fade = mode == FadeMode::NormalizedSpeed ? fadeDuration * clip->Length() : fadeDuration;
    return playback_.Start(*GetGameObject(), std::move(clip), fade);
}

void AnimationPlayer::Evaluate()
{
    playback_.Apply();
}

void AnimationPlayer::Stop()
{
    playback_.Stop();
}

WaitUntilAwaiter AnimationPlayer::WaitForFinish(AnimationStatePtr state, CancellationToken token)
{
    // The lambda holds its own share of the state, so the wait stays valid after the player has
    // moved on to another clip. A null state, as Play returns for no clip, ends the wait at once.
    return WaitUntil([state] { return !state || state->IsFinished(); }, std::move(token));
}

void AnimationPlayer::OnEnable()
{
    Engine::Current().Service<AnimationSystem>().Add(*this);
}

void AnimationPlayer::OnDisable()
{
    if (auto* system = Engine::Current().FindService<AnimationSystem>())
        system->Remove(*this);
}

void AnimationPlayer::AdvanceAnimation(float deltaTime, float unscaledDeltaTime)
{
    // A finished clip stops writing, which leaves its properties free for other code.
    if (!playback_.IsPlaying())
        return;
    playback_.Advance(updateMode == UpdateMode::UnscaledTime ? unscaledDeltaTime : deltaTime);
    playback_.Apply();
}

} // namespace engine::animation

GC_REGISTER_COMPONENT(engine::animation::AnimationPlayer)
