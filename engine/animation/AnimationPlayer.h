#pragma once
// The clip player on a view or widget: plays one clip at a time on its own object, on game or
// unscaled time, blending from the current pose over a fade. Callers keep the returned state to
// move it or to wait for its end:
//
//     player->SetUpdateMode(UpdateMode::UnscaledTime);
//     auto state = player->Play(clip, 0, FadeMode::FixedSpeed);
//     player->Evaluate();                       // the first pose now, not at the next frame
//     co_await AnimationPlayer::WaitForFinish(state, token);
#include <memory>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/ClipPlayback.h"
#include "engine/async/CancellationToken.h"
#include "engine/async/Awaiters.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"

namespace engine::animation {

enum class UpdateMode { GameTime = 0, UnscaledTime = 1 };
// FixedSpeed: the fade lasts the given seconds; NormalizedSpeed: that fraction of the clip's length.
enum class FadeMode { FixedSpeed = 0, NormalizedSpeed = 1 };

class AnimationPlayer : public Behaviour, private IAnimated {
public:
    static constexpr float kDefaultFadeDuration = 0.25f;

    UpdateMode GetUpdateMode() const { return updateMode; }
    void SetUpdateMode(UpdateMode mode) { updateMode = mode; }

    // Plays `clip` from its start, replacing the clip that plays; none for no clip.
    AnimationStatePtr Play(std::shared_ptr<AnimationClip> clip, float fadeDuration = kDefaultFadeDuration,
        FadeMode mode = FadeMode::FixedSpeed);
    // Writes the pose of the current time now.
    void Evaluate();
    void Stop();
    bool IsPlaying() const { return playback_.IsPlaying(); }
    AnimationStatePtr CurrentState() const { return playback_.State(); }

    // co_await it: ends when the state has finished (or was replaced or stopped); throws
    // OperationCanceledError when the token fires first. A plain awaiter rather than a task, so
    // the wait costs no coroutine frame of its own.
    static WaitUntilAwaiter WaitForFinish(AnimationStatePtr state, CancellationToken token = {});

    static void RegisterFields(FieldTable<AnimationPlayer>& table);

    UpdateMode updateMode = UpdateMode::GameTime;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void AdvanceAnimation(float deltaTime, float unscaledDeltaTime) override;

    ClipPlayback playback_;
};

} // namespace engine::animation
