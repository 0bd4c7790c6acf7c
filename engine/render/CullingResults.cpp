/*
 * Tests each renderer's enabled state, layer bit and projected bounds, and gathers those that
 * overlap the view square.
 */
#include "engine/render/CullingResults.h"

#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/render/Rasterizer.h"

namespace engine::render {

CullingResults CullingResults::Cull(int cullingMask, const Matrix4x4& viewProjection)
{
    CullingResults results;
    const Rect view = Rect::MinMaxRect(-1, -1, 1, 1);
    for (auto& renderer : FindObjectsOfType<Renderer>()) {
        // Layer 3 tests the mask bit of value 8; unsigned arithmetic lets layer 31 use the top
        // bit.
        if (!renderer->IsEnabled() || (static_cast<std::uint32_t>(cullingMask) & (1u << renderer->Layer())) == 0)
            continue;
        auto rect = Rasterizer::DeviceRect(renderer->WorldBounds(), viewProjection);
        if (rect && rect->Overlaps(view))
            results.visibleRenderers.push_back(renderer);
    }
    return results;
}

} // namespace engine::render
