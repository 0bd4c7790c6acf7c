#pragma once
// How a draw picks and orders shader passes: the pass tags it draws and the sorting of renderers.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/ShaderTagId.h"

namespace engine::render {

// Opaque sorting: by render queue, then front to back. Transparent: by queue, then back to front.
enum class SortingCriteria { None, CommonOpaque, CommonTransparent };

struct DrawingSettings {
    std::vector<ShaderTagId> shaderPassNames;
    SortingCriteria sortingCriteria = SortingCriteria::None;
    // The camera position the sorting measures from.
    Vector3 cameraPosition;
};

} // namespace engine::render
