/*
 * Holds the filter setup and drawing sequence for map passes. Draws go directly to the context,
 * while the callback records into a pooled command buffer that is executed afterwards. A pass can
 * therefore publish its target once the draws that fill it have been issued.
 */
#include "ScriptsGameCore/Rendering/MapPassDrawing.h"

#include "engine/render/CommandBufferPool.h"
#include "engine/render/ProfilingScope.h"
#include "engine/render/RenderQueueRange.h"
#include "engine/render/ScriptableRenderPass.h"

using namespace engine::render;

FilteringSettings MapFilteringSettings(int layerMask)
{
    FilteringSettings filtering;
    filtering.renderQueueRange = RenderQueueRange::Transparent();
    filtering.layerMask = layerMask;
    // All 32 bits are set, so no rendering layer is excluded and layerMask alone selects by layer.
    filtering.renderingLayerMask = 0xFFFFFFFFu;
    filtering.excludeMotionVectorObjects = false;
    return filtering;
}

void DrawMapPass(ScriptableRenderContext& context, RenderingData& renderingData, const std::string& profilerTag,
    const ShaderTagId& shaderTagId, const FilteringSettings& filtering,
    const std::function<void(CommandBuffer&)>& afterScope)
{
    CommandBuffer& cmd = CommandBufferPool::Get(profilerTag);
    try {
        ProfilingScope scope(cmd, ProfilingSampler(profilerTag));
        // Opaque sorting on purpose, also for the transparent-queue renderers the map passes draw.
        const DrawingSettings drawingSettings = ScriptableRenderPass::CreateDrawingSettings(
            shaderTagId, renderingData, renderingData.cameraData.defaultOpaqueSortFlags);
        context.DrawRenderers(renderingData.cullResults, drawingSettings, filtering);
    } catch (...) {
        // Hands the pooled buffer back before rethrowing, since the release at the end is skipped.
        CommandBufferPool::Release(cmd);
        throw;
    }
    // An empty callback is allowed; the buffer is then executed without extra commands.
    if (afterScope)
        afterScope(cmd);
    context.ExecuteCommandBuffer(cmd);
    CommandBufferPool::Release(cmd);
}
