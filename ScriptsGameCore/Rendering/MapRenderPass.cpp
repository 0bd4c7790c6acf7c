#include "ScriptsGameCore/Rendering/MapRenderPass.h"

#include "engine/render/CommandBufferPool.h"
#include "engine/render/ProfilingScope.h"
#include "engine/render/RenderQueueRange.h"

using namespace engine::render;

MapRenderPass::MapRenderPass(RenderPassEvent renderPassEvent_, int layerMask)
{
    renderPassEvent = renderPassEvent_;
    m_FilteringSettings.renderQueueRange = RenderQueueRange::Transparent();
    m_FilteringSettings.layerMask = layerMask;
    m_FilteringSettings.renderingLayerMask = 0xFFFFFFFFu;
    m_FilteringSettings.excludeMotionVectorObjects = false;
}

void MapRenderPass::Configure(CommandBuffer& /*cmd*/, const RenderTextureDescriptor& /*cameraTextureDescriptor*/) { }

void MapRenderPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData)
{
    CommandBuffer& cmd = CommandBufferPool::Get(m_ProfilerTag);
    {
        ProfilingScope scope(cmd, ProfilingSampler(m_ProfilerTag));
        // Opaque sorting on purpose, also for these transparent-queue renderers.
        const DrawingSettings drawingSettings
            = CreateDrawingSettings(m_ShaderTagId, renderingData, renderingData.cameraData.defaultOpaqueSortFlags);
        context.DrawRenderers(renderingData.cullResults, drawingSettings, m_FilteringSettings);
    }
    context.ExecuteCommandBuffer(cmd);
    CommandBufferPool::Release(cmd);
}
