#pragma once
// The render context of one camera's frame: the target drawing goes to, the view and projection
// in force, and the two ways work reaches the target: executing a command buffer (carried out at
// once, in order) and drawing the culled renderers (rasterised at once).
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/CullingResults.h"
#include "engine/render/DrawingSettings.h"
#include "engine/render/FilteringSettings.h"
#include "engine/render/Matrix4x4.h"
#include "engine/render/RTHandle.h"

namespace engine::render {

// One DrawRenderers call: the target it drew into and the renderers, in drawing order.
struct DrawRecord {
    std::string targetName;
    std::vector<Ref<Renderer>> renderers;
};

class ScriptableRenderContext {
public:
    void SetRenderTarget(const RTHandle& target) { target_ = target; }
    const RTHandle& RenderTarget() const { return target_; }
    void SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection);
    const Matrix4x4& ViewMatrix() const { return view_; }
    const Matrix4x4& ProjectionMatrix() const { return projection_; }

    // Throws RenderError when a command needs the target and it has no texture (released, or never
    // allocated).
    void ExecuteCommandBuffer(const CommandBuffer& buffer);
    void ClearRenderTarget(ClearFlag flags, Color color);
    // The culled renderers that pass the filter and have a shader pass with one of the settings'
    // tags, sorted as the settings ask, each filled into the target with its material's colour.
    // Throws RenderError as above.
    void DrawRenderers(
        const CullingResults& culling, const DrawingSettings& drawing, const FilteringSettings& filtering);

    // Every DrawRenderers call of this context, in order.
    const std::vector<DrawRecord>& Draws() const { return draws_; }

private:
    Texture2D& TargetTexture() const;

    RTHandle target_;
    Matrix4x4 view_;
    Matrix4x4 projection_;
    std::vector<DrawRecord> draws_;
};

} // namespace engine::render
