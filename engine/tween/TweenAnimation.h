#pragma once
// The authored animation component: one tween of one property of a target component's object
// (its position, local position or scale), with duration, delay, loops and ease set on the object
// or in its template. With `autoGenerate` it makes its tween at Start (playing when `autoPlay`);
// otherwise whoever owns it (a timeline, an attribute setter) asks for the tween with CreateTween.
// The tween dies with the component.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine::tween {

enum class TweenAnimationType { None = 0, Move = 1, LocalMove = 2, Scale = 3 };

class TweenAnimation : public Behaviour {
public:
    // Whether the settings make a tween at all (a target and a known property); set by the author.
    bool isValid = true;
    bool isActive = true;
    bool autoGenerate = true;
    bool autoPlay = true;
    bool autoKill = true;
    TweenAnimationType animationType = TweenAnimationType::None;
    float duration = 1;
    float delay = 0;
    int loops = 1;
    // An ease name such as "OutQuad"; an unknown name falls back to the default with a warning.
    std::string easeType = "OutQuad";
    bool isRelative = false;
    bool isIndependentUpdate = false;
    Vector3 endValueV3;
    // The component whose object is animated; none means this component's own.
    Ref<Component> target;

    static void RegisterFields(FieldTable<TweenAnimation>& table);

    // The tween made last, if it is still active. When one is active and `regenerateIfExists` is
    // false it is returned as it is; otherwise it is killed and a new one made, playing or paused.
    // None when the settings make no tween (logged).
    TweenPtr CreateTween(bool regenerateIfExists = false, bool andPlay = true);
    // A paused tween of the same settings, for previews.
    TweenPtr CreateEditorPreview() { return CreateTween(true, false); }
    TweenPtr GetTween() const;

    // Restart from the start (making the tween when there is none); complete jumps to the end.
    void DORestart();
    void DOComplete();
    void DOPlay();
    void DOPause();
    void DOKill();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    TweenPtr tween_;
};

} // namespace engine::tween
