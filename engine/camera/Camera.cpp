/*
 * Registers the camera component and derives its viewport in pixels, aspect and position on
 * request. Nothing derived is cached, so a change of screen size or viewport shows in the next
 * call.
 */
#include "engine/camera/Camera.h"

#include "engine/camera/AdditionalCameraData.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/screen/Screen.h"

GC_REGISTER_COMPONENT(engine::camera::Camera)

namespace engine::camera {

void Camera::RegisterFields(FieldTable<Camera>& table)
{
    // The aspect override is not in this table, so it is not among the serialized fields.
    table.Field("orthographic", &Camera::orthographic_)
        .Field("orthographicSize", &Camera::orthographicSize_)
        .Field("fieldOfView", &Camera::fieldOfView_)
        .Field("nearClipPlane", &Camera::nearClipPlane_)
        .Field("farClipPlane", &Camera::farClipPlane_)
        .Field("rect", &Camera::rect_)
        .Field("backgroundColor", &Camera::backgroundColor_)
        .Field("cullingMask", &Camera::cullingMask_)
        .Field("depth", &Camera::depth_);
}

std::vector<Ref<Camera>> Camera::AllCameras()
{
    std::vector<Ref<Camera>> out;
    for (auto& camera : FindObjectsOfType<Camera>())
        if (camera->IsEnabled())
            out.push_back(camera);
    return out;
}

Rect Camera::PixelRect() const
{
    float w = static_cast<float>(screen::Screen::Width());
    float h = static_cast<float>(screen::Screen::Height());
    // On a 1920 by 1080 screen the rect {0.5, 0, 0.5, 1} gives {960, 0, 960, 1080}.
    return {rect_.x * w, rect_.y * h, rect_.width * w, rect_.height * h};
}

float Camera::Aspect() const
{
    // Zero or less means no override, which is how ResetAspect returns to the derived value.
    if (aspectOverride_ > 0)
        return aspectOverride_;
    Rect pixels = PixelRect();
    // For that right half of the screen this is 960 / 1080, about 0.89.
    return pixels.height > 0 ? pixels.width / pixels.height : 1.0f;
}

Vector3 Camera::WorldPosition() const { return GetTransform().Position(); }

Ref<AdditionalCameraData> Camera::GetAdditionalCameraData() const { return GetComponent<AdditionalCameraData>(); }

} // namespace engine::camera
