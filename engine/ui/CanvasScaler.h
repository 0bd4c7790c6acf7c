#pragma once
// Sets the scale factor of the root canvas on its object: a constant one, or one that scales the
// reference resolution to the screen, matching its width (0), its height (1) or a blend in between
// on a logarithmic scale, or fitting it inside (Expand) or around (Shrink) the screen.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
template<class T> class FieldTable;
}

namespace engine::ui {

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

class CanvasScaler : public Behaviour {
public:
    ScaleMode UiScaleMode() const { return uiScaleMode_; }
    void SetUiScaleMode(ScaleMode mode) { uiScaleMode_ = mode; }
    Vector2 ReferenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(Vector2 resolution) { referenceResolution_ = resolution; }
    ScreenMatchMode GetScreenMatchMode() const { return screenMatchMode_; }
    void SetScreenMatchMode(ScreenMatchMode mode) { screenMatchMode_ = mode; }
    float MatchWidthOrHeight() const { return matchWidthOrHeight_; }
    void SetMatchWidthOrHeight(float match) { matchWidthOrHeight_ = match; }
    float ScaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float factor) { scaleFactor_ = factor; }

    // The factor for a screen of `screenSize` pixels; 1 when the screen or the reference resolution
    // has no area (never a NaN or an infinity).
    float ComputeScaleFactor(Vector2 screenSize) const;

    // Serialized fields: uiScaleMode, referenceResolution, screenMatchMode, matchWidthOrHeight, scaleFactor.
    static void RegisterFields(FieldTable<CanvasScaler>& table);

private:
    ScaleMode uiScaleMode_ = ScaleMode::ConstantPixelSize;
    Vector2 referenceResolution_ {800, 600};
    ScreenMatchMode screenMatchMode_ = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight_ = 0;
    float scaleFactor_ = 1;
};

} // namespace engine::ui
