#pragma once
// The renderers a camera sees this frame: enabled, on active objects, on a layer of the camera's
// culling mask, with bounds inside its view. In scene and tree order.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Matrix4x4.h"
#include "engine/render/Renderer.h"

namespace engine::render {

struct CullingResults {
    static CullingResults Cull(int cullingMask, const Matrix4x4& viewProjection);

    std::vector<Ref<Renderer>> visibleRenderers;
};

} // namespace engine::render
