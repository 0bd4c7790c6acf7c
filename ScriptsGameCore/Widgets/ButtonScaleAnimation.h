#pragma once
// Press and hover feedback for a button: scales the button's object towards an authored factor of
// its creation scale while the pointer is over it or presses it, with a short tween on unscaled
// time. The factors are taken from the x component of the creation scale, so a non-uniform scale
// becomes uniform on the first tween. Pointer events are taken only while the button on the same
// object exists and its own interactable flag is set; otherwise neither the flags nor the scale
// change (a canvas group above does not count).
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/EventHandlers.h"
#include "engine/core/Behaviour.h"

namespace engine {
template<class T> class FieldTable;
namespace ui {
class Button;
}
} // namespace engine

namespace GameCore {

class ButtonScaleAnimation : public engine::Behaviour,
                             public engine::ui::IPointerDownHandler,
                             public engine::ui::IPointerUpHandler,
                             public engine::ui::IPointerEnterHandler,
                             public engine::ui::IPointerExitHandler {
public:
    void OnPointerDown(engine::ui::PointerEventData& eventData) override;
    void OnPointerUp(engine::ui::PointerEventData& eventData) override;
    void OnPointerEnter(engine::ui::PointerEventData& eventData) override;
    void OnPointerExit(engine::ui::PointerEventData& eventData) override;

    // Serialized fields: pressScale, enterScale, animationDuration.
    static void RegisterFields(engine::FieldTable<ButtonScaleAnimation>& table);

    float pressScale = 1.0f;
    float enterScale = 1.0f;
    float animationDuration = 0.1f;

    // For tests and tools: what the widget last aimed at and whether a tween runs.
    bool IsPressed() const { return _isPressed; }
    bool IsEntered() const { return _isEntered; }
    float TargetScale() const { return _targetScale; }
    bool IsScaling() const { return _scaleTween != nullptr; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool TakesPointer() const;
    void ScaleTo(float target);
    void StopTween();
    void ResetScale();

    bool _isPressed = false;
    bool _isEntered = false;
    float _targetScale = 1.0f;
    engine::tween::TweenerPtr<engine::Vector3> _scaleTween;
    engine::Ref<engine::ui::Button> btnComp;
    engine::Vector3 _originalScale {1, 1, 1};
    float _realEnterScale = 1.0f;
    float _realPressScale = 1.0f;
};

} // namespace GameCore
