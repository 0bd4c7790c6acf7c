/*
 * Keeps a renderer's layer within the bits of a 32-bit mask and derives its world box from the
 * transform.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace engine::render {

void Renderer::SetLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

Bounds Renderer::WorldBounds() const
{
    const Transform& transform = GetTransform();
    const Vector3 scale = transform.LossyScale();
    const Vector3 extents = Vector3::Scale(localBounds_.extents, scale);
    // A negative scale would turn extents negative; fabs keeps them usable as half-sizes.
    return {transform.Position() + Vector3::Scale(localBounds_.center, scale),
        {std::fabs(extents.x), std::fabs(extents.y), std::fabs(extents.z)}};
}

} // namespace engine::render
