/*
 * Prepares a single-channel mask target, then has DrawMapPass fill it and publish it as a global
 * texture. Configure must run before Execute, because it may replace the handle that Execute later
 * binds. Both use the same member, so shaders get the texture that was drawn into.
 */
#include "ScriptsGameCore/Rendering/MapMaskRenderPass.h"

#include "ScriptsGameCore/Rendering/MapPassDrawing.h"
#include "engine/render/RTHandles.h"

using namespace engine::render;

MapMaskRenderPass::MapMaskRenderPass(RenderPassEvent passEvent, int layerMask, RTHandle maskTextureHandle)
    : m_FilteringSettings(MapFilteringSettings(layerMask)), m_MaskTextureHandle(std::move(maskTextureHandle))
{
    renderPassEvent = passEvent;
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
    // The name is copied beforehand because this call may replace the very handle it was read
    // from.
    RTHandles::ReAllocateIfNeeded(
        m_MaskTextureHandle, descriptor, FilterMode::Bilinear, TextureWrapMode::Clamp, false, 1, 0, name);
    ConfigureTarget(m_MaskTextureHandle);
    // R8 stores only red, so the mask starts at 1 and the other components are dropped.
    ConfigureClear(ClearFlag::All, engine::Color {1, 0, 0, 1});
}

void MapMaskRenderPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData)
{
    auto publish = [this](CommandBuffer& cmd) { cmd.SetGlobalTexture(m_GlobalMaxTextureName, m_MaskTextureHandle); };
    DrawMapPass(context, renderingData, m_ProfilerTag, m_ShaderTagId, m_FilteringSettings, publish);
}
