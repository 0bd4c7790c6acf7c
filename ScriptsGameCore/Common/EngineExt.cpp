/*
 * Implements the non-template helpers as stateless functions that work directly on the objects
 * passed in. Those taking a pointer accept null and then do nothing or return an empty text; those
 * taking a reference need a live object.
 */
#include "ScriptsGameCore/Common/EngineExt.h"

#include <cmath>

#include "engine/camera/AdditionalCameraData.h"
#include "engine/core/Log.h"
#include "engine/core/TypeName.h"

namespace GameCore {

std::string EngineExt::GetHierarchyPath(const engine::Transform* transform, const engine::Transform* relativeTo)
{
    if (!transform)
        return {};
    // Passing the node itself as `relativeTo` counts as no ancestor and gives the full path. For a
    // button under Root/Panel, the path relative to Root is "Panel/Button".
    bool relative = relativeTo && relativeTo != transform && transform->IsChildOf(*relativeTo);
    std::string path = transform->GetGameObject()->GetName();
    for (const engine::Transform* t = transform->GetParent(); t; t = t->GetParent()) {
        if (relative && t == relativeTo)
            break;
        path = t->GetGameObject()->GetName() + "/" + path;
    }
    return path;
}

void EngineExt::SetScale(engine::Transform* transform, float scale)
{
    if (transform)
        transform->SetLocalScale({scale, scale, scale});
}

void EngineExt::StretchToFillParent(engine::ui::RectTransform& self, float horizontalPadding, float verticalPadding)
{
    self.SetAnchorMin({0, 0});
    self.SetAnchorMax({1, 1});
    self.SetOffsetMin({horizontalPadding, verticalPadding});
    // The upper offsets are negated because they are measured from the top-right anchor, where a
    // positive value would push the edge outwards. Padding 10 and 5 gives a minimum of (10, 5) and
    // a maximum of (-10, -5).
    self.SetOffsetMax({-horizontalPadding, -verticalPadding});
}

// Leaves the anchors alone, so the values are true padding only when the rectangle is already
// stretched.
void EngineExt::SetPadding(engine::ui::RectTransform& self, float horizontal, float vertical)
{
    self.SetOffsetMin({horizontal, vertical});
    self.SetOffsetMax({-horizontal, -vertical});
}

void EngineExt::SetPadding(engine::ui::RectTransform& self, float left, float right, float top, float bottom)
{
    self.SetOffsetMin({left, bottom});
    self.SetOffsetMax({-right, -top});
}

void EngineExt::SetPivot(engine::ui::RectTransform& rect, engine::Vector2 newPivot)
{
    engine::Transform& transform = rect.GetTransform();
    // Read before the pivot changes, because both branches compute the final position from the old
    // one.
    engine::Vector3 position = transform.Position();
    if (!rect.ParentRect()) {
        rect.SetPivot(newPivot);
        transform.SetPosition(position);
        return;
    }
    // The pivot point moves across the rectangle by the pivot's change times the size, in the
    // rectangle's own (rotated, scaled) space, so the rectangle itself stays in place.
    engine::Vector2 size = rect.Size();
    engine::Vector3 scale = transform.LossyScale();
    engine::Vector2 old = rect.Pivot();
    // For a size of 100 by 40 at scale 1, moving the pivot from (0, 0) to (0.5, 0.5) gives (50,
    // 20, 0), which is then rotated into world space.
    engine::Vector3 d {(newPivot.x - old.x) * size.x * scale.x, (newPivot.y - old.y) * size.y * scale.y, 0};
    engine::Vector3 moved = position + transform.Rotation() * d;
    rect.SetPivot(newPivot);
    transform.SetPosition(moved);
}

void EngineExt::AddOverlayCamera(engine::camera::Camera& self, engine::camera::Camera& overlayCamera)
{
    auto data = self.GetAdditionalCameraData();
    if (!data) {
        engine::Log::Warning(
            "AddOverlayCamera: " + engine::TypeName<engine::camera::AdditionalCameraData>() + " is null.");
        return;
    }
    // A camera already in the stack is left untouched, so calling again does not refresh its size
    // or viewport.
    if (data->StackContains(overlayCamera))
        return;
    data->CameraStack().emplace_back(&overlayCamera);
    if (self.Orthographic())
        overlayCamera.SetOrthographicSize(self.OrthographicSize());
    overlayCamera.SetViewportRect(self.ViewportRect());
}

engine::Vector2 EngineExt::GetViewSizeInWorldUnit(const engine::camera::Camera& self)
{
    // Orthographic size is half the height: size 5 with aspect 2 gives 20 by 10. In perspective, a
    // 90 degree field of view and a near plane at 0.5 give a height of 1.
    float height = self.Orthographic()
        ? 2 * self.OrthographicSize()
        : 2 * std::tan(self.FieldOfView() * 0.5f * engine::kDeg2Rad) * self.NearClipPlane();
    return {self.Aspect() * height, height};
}

void EngineExt::SetOpacity(engine::ui::Graphic* graphic, int opacity)
{
    if (!graphic)
        return;
    engine::Color color = graphic->GetColor();
    // The division is in floating point, so 51 gives 0.2 instead of truncating to zero.
    color.a = static_cast<float>(opacity) / 255.0f;
    graphic->SetColor(color);
}

std::string EngineExt::BaseName(const engine::GameObject* go)
{
    if (!go)
        return {};
    std::string name = go->GetName();
    static const std::string clone = "(Clone)";
    // Each pass searches from the start and shortens the name, so the loop ends;
    // "Box(Clone)(Clone)" becomes "Box".
    for (auto at = name.find(clone); at != std::string::npos; at = name.find(clone))
        name.erase(at, clone.size());
    return name;
}

bool EngineExt::Intersects2d(const engine::Bounds& self, const engine::Bounds& bounds)
{
    engine::Vector3 a0 = self.Min(), a1 = self.Max(), b0 = bounds.Min(), b1 = bounds.Max();
    // Boxes that merely touch count as intersecting, such as x ranges 0 to 1 and 1 to 2, provided
    // the y ranges also meet.
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y;
}

bool EngineExt::Contains2d(const engine::Bounds& self, engine::Vector3 point)
{
    engine::Vector3 lo = self.Min(), hi = self.Max();
    // Points exactly on an edge or corner are inside.
    return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y;
}

} // namespace GameCore
