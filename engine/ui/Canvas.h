#pragma once
// A UI canvas. A root canvas (no canvas above it) covers the screen: its RectTransform is sized to
// the screen divided by the scale factor (which a CanvasScaler on the same object sets) and scaled
// by it, so on an overlay canvas world units are screen pixels. A nested canvas is an ordinary
// rectangle that draws in its own sorting order when it overrides sorting.
//
// Layout is brought up to date once a frame before rendering, and at once by ForceUpdateCanvases.
// A screen of 0 x 0 (a minimised window) keeps the previous layout.
//
//     engine::ui::Canvas::ForceUpdateCanvases();   // rectangles now reflect every change made so far
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
template<class T> class FieldTable;
}

namespace engine::ui {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Behaviour {
public:
    // Every root canvas of the loaded scenes: scalers, sizes, layout groups.
    static void ForceUpdateCanvases();

    RenderMode GetRenderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode mode) { renderMode_ = mode; }
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    bool OverrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool value) { overrideSorting_ = value; }
    Ref<camera::Camera> WorldCamera() const { return worldCamera_; }
    void SetWorldCamera(Ref<camera::Camera> camera) { worldCamera_ = std::move(camera); }
    float PlaneDistance() const { return planeDistance_; }
    void SetPlaneDistance(float distance) { planeDistance_ = distance; }
    float ScaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float factor) { scaleFactor_ = factor; }

    bool IsRootCanvas() const;
    // The canvas this one draws in (itself when it is a root or overrides sorting).
    const Canvas& SortingCanvas() const;
    // The sorting order it draws with: its own when it is a root or overrides sorting, else its
    // parent canvas's.
    int EffectiveSortingOrder() const { return SortingCanvas().sortingOrder_; }

    // Serialized fields: renderMode, sortingOrder, overrideSorting, worldCamera, planeDistance.
    static void RegisterFields(FieldTable<Canvas>& table);

protected:
    void Awake() override;

private:
    void UpdateRootLayout();

    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    Ref<camera::Camera> worldCamera_;
    float planeDistance_ = 100;
    float scaleFactor_ = 1;
};

} // namespace engine::ui
