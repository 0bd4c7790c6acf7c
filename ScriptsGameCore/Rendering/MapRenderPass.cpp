/*
 * Hands the map's drawing to the shared DrawMapPass: the constructor fixes when the pass runs and
 * which layers it filters, and Execute supplies that filter, leaving out the optional after-scope
 * step.
 */
#include "ScriptsGameCore/Rendering/MapRenderPass.h"

#include "ScriptsGameCore/Rendering/MapPassDrawing.h"

using namespace engine::render;

MapRenderPass::MapRenderPass(RenderPassEvent passEvent, int layerMask)
    : m_FilteringSettings(MapFilteringSettings(layerMask))
{
    renderPassEvent = passEvent;
}

void MapRenderPass::Configure(CommandBuffer& /*cmd*/, const RenderTextureDescriptor& /*cameraTextureDescriptor*/) { }

void MapRenderPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData)
{
    DrawMapPass(context, renderingData, m_ProfilerTag, m_ShaderTagId, m_FilteringSettings);
}
