#pragma once
// A camera: what a view of the world is made of (projection, clip planes, viewport, background,
// culling mask). Headless, nothing is drawn; the render pipeline reads these values and the
// per-camera data beside it (AdditionalCameraData, its overlay stack).
//
//     for (auto& camera : engine::camera::Camera::AllCameras()) camera->SetEnabled(false);
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
template<class T> class FieldTable;
}

namespace engine::camera {

class AdditionalCameraData;

class Camera : public Behaviour {
public:
    // Enabled cameras on objects active in a loaded scene, in scene and tree order.
    static std::vector<Ref<Camera>> AllCameras();

    bool Orthographic() const { return orthographic_; }
    void SetOrthographic(bool orthographic) { orthographic_ = orthographic; }
    // Half the view's height in world units, for an orthographic camera.
    float OrthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size) { orthographicSize_ = size; }
    // Vertical field of view in degrees, for a perspective camera.
    float FieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
    float NearClipPlane() const { return nearClipPlane_; }
    void SetNearClipPlane(float distance) { nearClipPlane_ = distance; }
    float FarClipPlane() const { return farClipPlane_; }
    void SetFarClipPlane(float distance) { farClipPlane_ = distance; }

    // Width over height: the viewport's share of the screen in pixels, unless set explicitly. A
    // viewport without height gives 1, never a division by zero.
    float Aspect() const;
    void SetAspect(float aspect) { aspectOverride_ = aspect; }
    void ResetAspect() { aspectOverride_ = 0; }

    // Viewport as fractions of the screen (x, y, width, height).
    Rect ViewportRect() const { return rect_; }
    void SetViewportRect(Rect rect) { rect_ = rect; }
    Rect PixelRect() const;

    Color BackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(Color color) { backgroundColor_ = color; }
    int CullingMask() const { return cullingMask_; }
    void SetCullingMask(int mask) { cullingMask_ = mask; }
    float Depth() const { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }

    Vector3 WorldPosition() const;

    // The render pipeline's data of this camera; none when the object has none.
    Ref<AdditionalCameraData> GetAdditionalCameraData() const;

    // Serialized fields: orthographic, orthographicSize, fieldOfView, nearClipPlane, farClipPlane,
    // rect, backgroundColor, cullingMask, depth.
    static void RegisterFields(FieldTable<Camera>& table);

private:
    bool orthographic_ = false;
    float orthographicSize_ = 5;
    float fieldOfView_ = 60;
    float nearClipPlane_ = 0.3f;
    float farClipPlane_ = 1000;
    float aspectOverride_ = 0;
    Rect rect_ {0, 0, 1, 1};
    Color backgroundColor_ {0.19f, 0.3f, 0.47f, 0};
    int cullingMask_ = -1;
    float depth_ = 0;
};

} // namespace engine::camera
