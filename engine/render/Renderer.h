#pragma once
// Something the pipeline draws: a box in the world (its bounds, local to the object, scaled and
// moved with it), a material, a render queue, a layer (0-31) and a rendering-layer mask. Culling
// takes the enabled renderers on active objects of the loaded scenes.
#include <cstdint>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace engine::render {

class Renderer : public Behaviour {
public:
    static constexpr int kGeometryQueue = 2000;
    static constexpr int kTransparentQueue = 3000;

    int Layer() const { return layer_; }
    // Layers outside 0-31 are clamped into it.
    void SetLayer(int layer);
    std::uint32_t RenderingLayerMask() const { return renderingLayerMask_; }
    void SetRenderingLayerMask(std::uint32_t mask) { renderingLayerMask_ = mask; }
    int RenderQueue() const { return renderQueue_; }
    void SetRenderQueue(int queue) { renderQueue_ = queue; }
    const std::shared_ptr<Material>& GetMaterial() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }

    const Bounds& LocalBounds() const { return localBounds_; }
    void SetLocalBounds(Bounds bounds) { localBounds_ = bounds; }
    // The local bounds moved and scaled by the transform (rotation ignored).
    Bounds WorldBounds() const;

private:
    int layer_ = 0;
    std::uint32_t renderingLayerMask_ = 1;
    int renderQueue_ = kGeometryQueue;
    std::shared_ptr<Material> material_;
    Bounds localBounds_ {{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
};

} // namespace engine::render
