#include "ScriptsGameCore/Rendering/MapMaskRenderPass.h"

#include "engine/render/CommandBufferPool.h"
#include "engine/render/ProfilingScope.h"
#include "engine/render/RTHandles.h"
#include "engine/render/RenderQueueRange.h"

using namespace engine::render;

MapMaskRenderPass::MapMaskRenderPass(RenderPassEvent renderPassEvent_, int layerMask, RTHandle maskTextureHandle)
    : m_MaskTextureHandle(std::move(maskTextureHandle))
{
    renderPassEvent = renderPassEvent_;
    m_FilteringSettings.renderQueueRange = RenderQueueRange::Transparent();
    m_FilteringSettings.layerMask = layerMask;
    m_FilteringSettings.renderingLayerMask = 0xFFFFFFFFu;
    m_FilteringSettings.excludeMotionVectorObjects = false;
}

void MapMaskRenderPass::OnCameraSetup(CommandBuffer& cmd, const RenderingData& renderingData)
{
    const CameraData& cameraData = renderingData.cameraData;
    cmd.SetViewProjectionMatrices(cameraData.GetViewMatrix(0), cameraData.GetProjectionMatrix(0));
}

void MapMaskRenderPass::Configure(CommandBuffer& /*cmd*/, const RenderTextureDescriptor& cameraTextureDescriptor)
{
    RenderTextureDescriptor descriptor = cameraTextureDescriptor;
    descriptor.depthBufferBits = 0;
    descriptor.colorFormat = engine::TextureFormat::R8;
    const std::string name = m_MaskTextureHandle.Name();
    RTHandles::ReAllocateIfNeeded(
        m_MaskTextureHandle, descriptor, FilterMode::Bilinear, TextureWrapMode::Clamp, false, 1, 0, name);
    ConfigureTarget(m_MaskTextureHandle);
    ConfigureClear(ClearFlag::All, engine::Color {1, 0, 0, 1});
}

void MapMaskRenderPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData)
{
    CommandBuffer& cmd = CommandBufferPool::Get(m_ProfilerTag);
    {
        ProfilingScope scope(cmd, ProfilingSampler(m_ProfilerTag));
        const DrawingSettings drawingSettings
            = CreateDrawingSettings(m_ShaderTagId, renderingData, renderingData.cameraData.defaultOpaqueSortFlags);
        context.DrawRenderers(renderingData.cullResults, drawingSettings, m_FilteringSettings);
    }
    cmd.SetGlobalTexture(m_GlobalMaxTextureName, m_MaskTextureHandle);
    context.ExecuteCommandBuffer(cmd);
    CommandBufferPool::Release(cmd);
}
