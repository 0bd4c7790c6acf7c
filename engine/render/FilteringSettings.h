#pragma once
// Which renderers a draw takes: render-queue range, layers (bit i for layer i) and rendering layers.
#include <cstdint>

#include "engine/render/RenderQueueRange.h"

namespace engine::render {

struct FilteringSettings {
    RenderQueueRange renderQueueRange = RenderQueueRange::All();
    int layerMask = -1;
    std::uint32_t renderingLayerMask = 0xFFFFFFFFu;
    // Motion vectors are not modelled; kept so a pass states its choice.
    bool excludeMotionVectorObjects = false;
};

} // namespace engine::render
