/*
 * Turns the authored settings into one live tween, held in `tween_`, and passes play, pause,
 * complete and kill on to it. CreateTween is where a tween is built; Start and DORestart both go
 * through it. The other controls do nothing when there is no active tween. The manager holds the
 * running tween as well, so `tween_` is a handle for control and not what keeps it advancing.
 */
#include "engine/tween/TweenAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"

namespace engine::tween {

void TweenAnimation::RegisterFields(FieldTable<TweenAnimation>& table)
{
    table.Field("isValid", &TweenAnimation::isValid);
    table.Field("isActive", &TweenAnimation::isActive);
    table.Field("autoGenerate", &TweenAnimation::autoGenerate);
    table.Field("autoPlay", &TweenAnimation::autoPlay);
    table.Field("autoKill", &TweenAnimation::autoKill);
    table.Field("animationType", &TweenAnimation::animationType);
    table.Field("duration", &TweenAnimation::duration);
    table.Field("delay", &TweenAnimation::delay);
    table.Field("loops", &TweenAnimation::loops);
    table.Field("easeType", &TweenAnimation::easeType);
    table.Field("isRelative", &TweenAnimation::isRelative);
    table.Field("isIndependentUpdate", &TweenAnimation::isIndependentUpdate);
    table.Field("endValueV3", &TweenAnimation::endValueV3);
    table.Field("target", &TweenAnimation::target);
}

TweenPtr TweenAnimation::GetTween() const
{
    // `tween_` may still point at a tween that was killed elsewhere, for instance by its target,
    // so activity is checked on each call.
    return tween_ && tween_->IsActive() ? tween_ : nullptr;
}

TweenPtr TweenAnimation::CreateTween(bool regenerateIfExists, bool andPlay)
{
    if (tween_ && tween_->IsActive()) {
        // The existing tween keeps its play state here: `andPlay` is not applied to it.
        if (!regenerateIfExists)
            return tween_;
        tween_->Kill();
    }
    tween_ = nullptr;

    Component* owner = target ? target.Get() : this;
    Transform& transform = owner->GetTransform();
    TweenerPtr<Vector3> made;
    // By this point the old tween is gone, so a type with no property leaves the component without
    // a tween.
    switch (animationType) {
    case TweenAnimationType::Move:
        made = Tweens::Move(transform, endValueV3, duration);
        break;
    case TweenAnimationType::LocalMove:
        made = Tweens::LocalMove(transform, endValueV3, duration);
        break;
    case TweenAnimationType::Scale:
        made = Tweens::Scale(transform, endValueV3, duration);
        break;
    default:
        Log::Warning("TweenAnimation on " + GetGameObject()->GetName() + ": no property to animate");
        return nullptr;
    }
    // Set beforehand so that an unknown name still leaves a usable ease.
    Ease ease = kDefaultEase;
    if (!TryParseEase(easeType, ease))
        Log::Warning("TweenAnimation on " + GetGameObject()->GetName() + ": unknown ease '" + easeType + "'");
    // Must be set before the tween starts up, because the end value is resolved once, then. With a
    // start of (1, 1, 0) and an end value of (0, 2, 0), a relative tween ends at (1, 3, 0).
    made->SetRelative(isRelative);
    made->SetEase(ease).SetDelay(delay).SetLoops(loops).SetAutoKill(autoKill).SetUpdate(isIndependentUpdate);
    // Linked to this component's object, even when `target` is on another one.
    made->SetLink(GetGameObject());
    // The tween was registered with the manager when it was made, so without the pause it would
    // advance in the next pass.
    if (!andPlay)
        made->Pause();
    tween_ = made;
    return tween_;
}

void TweenAnimation::DORestart()
{
    // A tween nested in a sequence is not restarted by itself; CreateTween kills it and makes a
    // root tween in its place.
    if (TweenPtr t = GetTween()) {
        if (!t->IsNested()) {
            t->Restart();
            return;
        }
    }
    CreateTween(true, true);
}

void TweenAnimation::DOComplete()
{
    if (TweenPtr t = GetTween())
        t->Complete();
}

void TweenAnimation::DOPlay()
{
    if (TweenPtr t = GetTween())
        t->Play();
}

void TweenAnimation::DOPause()
{
    if (TweenPtr t = GetTween())
        t->Pause();
}

void TweenAnimation::DOKill()
{
    // Dropping the pointer alone would not stop the tween, since the manager shares ownership of
    // it.
    if (tween_)
        tween_->Kill();
    tween_ = nullptr;
}

void TweenAnimation::Start()
{
    // Passing false keeps a tween that was requested before Start ran.
    if (autoGenerate && isValid && isActive)
        CreateTween(false, autoPlay);
}

void TweenAnimation::OnDestroy()
{
    DOKill();
}

} // namespace engine::tween

GC_REGISTER_COMPONENT(engine::tween::TweenAnimation)
