#pragma once
// What one camera's rendering hands its passes: the camera, its matrices and target description,
// and the renderers it sees.
#include "engine/camera/Camera.h"
#include "engine/core/Ref.h"
#include "engine/render/CullingResults.h"
#include "engine/render/DrawingSettings.h"
#include "engine/render/Matrix4x4.h"
#include "engine/render/RenderTextureDescriptor.h"

namespace engine::render {

struct CameraData {
    Ref<camera::Camera> camera;
    // Overlays draw into their base camera's target without clearing it.
    bool isOverlay = false;
    Matrix4x4 viewMatrix;
    Matrix4x4 projectionMatrix;
    RenderTextureDescriptor cameraTargetDescriptor;
    SortingCriteria defaultOpaqueSortFlags = SortingCriteria::CommonOpaque;

    // One view is rendered; every index gives it.
    const Matrix4x4& GetViewMatrix(int /*viewIndex*/ = 0) const { return viewMatrix; }
    const Matrix4x4& GetProjectionMatrix(int /*viewIndex*/ = 0) const { return projectionMatrix; }
};

struct RenderingData {
    CullingResults cullResults;
    CameraData cameraData;
};

} // namespace engine::render
