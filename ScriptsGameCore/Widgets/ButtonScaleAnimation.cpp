/*
 * Turns pointer events on a button into tweens of its object's scale. Each handler updates its
 * pressed or entered flag and picks a target, and ScaleTo replaces the running tween with one
 * towards it. Awake has to come first, as it records the creation scale that the targets and
 * ResetScale depend on.
 */
#include "ScriptsGameCore/Widgets/ButtonScaleAnimation.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"

GC_REGISTER_COMPONENT(GameCore::ButtonScaleAnimation)

namespace GameCore {

void ButtonScaleAnimation::RegisterFields(engine::FieldTable<ButtonScaleAnimation>& table)
{
    table.Field("pressScale", &ButtonScaleAnimation::pressScale)
        .Field("enterScale", &ButtonScaleAnimation::enterScale)
        .Field("animationDuration", &ButtonScaleAnimation::animationDuration);
}

void ButtonScaleAnimation::Awake()
{
    btnComp = GetComponent<engine::ui::Button>();
    _originalScale = GetTransform().LocalScale();
    // The authored factors become absolute scales here: with a creation scale of 2, a factor of
    // 0.9 gives a target of 1.8.
    _realEnterScale = enterScale * _originalScale.x;
    _realPressScale = pressScale * _originalScale.x;
}

void ButtonScaleAnimation::OnEnable()
{
    _isPressed = false;
    _isEntered = false;
    _targetScale = 1.0f;
    ResetScale();
}

void ButtonScaleAnimation::OnDisable()
{
    // Stopped before the reset, or the tween could go on writing over the restored scale.
    StopTween();
    ResetScale();
}

void ButtonScaleAnimation::OnPointerDown(engine::ui::PointerEventData&)
{
    if (!TakesPointer())
        return;
    _isPressed = true;
    ScaleTo(_realPressScale);
}

void ButtonScaleAnimation::OnPointerUp(engine::ui::PointerEventData&)
{
    if (!TakesPointer())
        return;
    _isPressed = false;
    ScaleTo(_isEntered ? _realEnterScale : _originalScale.x);
}

void ButtonScaleAnimation::OnPointerEnter(engine::ui::PointerEventData&)
{
    if (!TakesPointer())
        return;
    _isEntered = true;
    ScaleTo(_isPressed ? _realPressScale : _realEnterScale);
}

// Leaving returns to the creation scale even during a press. The pressed flag stays set, so
// entering again aims at the press scale.
void ButtonScaleAnimation::OnPointerExit(engine::ui::PointerEventData&)
{
    if (!TakesPointer())
        return;
    _isEntered = false;
    ScaleTo(_originalScale.x);
}

bool ButtonScaleAnimation::TakesPointer() const { return btnComp && btnComp->Interactable(); }

void ButtonScaleAnimation::ScaleTo(float target)
{
    // Asking again for the current target leaves a running tween alone instead of restarting its
    // duration.
    if (engine::Approximately(target, _targetScale))
        return;
    StopTween();
    _targetScale = target;
    auto tween = engine::tween::Tweens::Scale(GetTransform(), target, animationDuration);
    // Unscaled time lets the feedback play even while the time scale is 0.
    tween->SetUpdate(true);
    // The tween dies with the transform; the Ref covers the component going first.
    engine::Ref<ButtonScaleAnimation> self(this);
    engine::tween::Tween* started = tween.get();
    // The comparison keeps an older tween's completion from clearing the reference to a newer one.
    // The raw pointer is only compared, never dereferenced.
    tween->OnComplete([self, started] {
        if (self && self->_scaleTween.get() == started)
            self->_scaleTween = nullptr;
    });
    _scaleTween = std::move(tween);
}

void ButtonScaleAnimation::StopTween()
{
    if (!_scaleTween)
        return;
    _scaleTween->Kill(false);
    _scaleTween = nullptr;
}

void ButtonScaleAnimation::ResetScale() { GetTransform().SetLocalScale(_originalScale); }

} // namespace GameCore
