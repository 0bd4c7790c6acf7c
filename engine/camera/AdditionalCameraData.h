#pragma once
// The render pipeline's per-camera data: whether the camera renders on its own (Base) or on top of
// a base camera (Overlay), and a base camera's stack of overlay cameras, drawn in stack order. The
// stack holds weak references: a destroyed overlay counts as none and is skipped by readers.
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Component.h"

namespace engine::camera {

enum class CameraRenderType { Base = 0, Overlay = 1 };

class AdditionalCameraData : public Component {
public:
    CameraRenderType RenderType() const { return renderType_; }
    void SetRenderType(CameraRenderType type) { renderType_ = type; }

    std::vector<Ref<Camera>>& CameraStack() { return cameraStack_; }
    const std::vector<Ref<Camera>>& CameraStack() const { return cameraStack_; }
    bool StackContains(const Camera& camera) const;
    // The live overlays of the stack, in order.
    std::vector<Ref<Camera>> LiveStack() const;

    // Serialized fields: renderType, cameraStack.
    static void RegisterFields(FieldTable<AdditionalCameraData>& table);

private:
    CameraRenderType renderType_ = CameraRenderType::Base;
    std::vector<Ref<Camera>> cameraStack_;
};

} // namespace engine::camera
