/*
 * Builds the two map passes and looks after the mask texture handle. Create allocates the handle
 * before the passes, because the mask pass is constructed from it, and AddRenderPasses enqueues
 * what Create built. Create, Dispose and the destructor share one release helper, so old handles
 * go before new ones are made.
 */
#include "ScriptsGameCore/Rendering/MapRendererFeature.h"

#include "engine/render/RTHandles.h"
#include "engine/render/RenderTargetIdentifier.h"
#include "engine/render/ScriptableRenderer.h"

using namespace engine::render;

MapRendererFeature::~MapRendererFeature() { ReleaseHandles(); }

void MapRendererFeature::Create()
{
    // The mask pass may have replaced the handle it was given; both belong to this feature.
    ReleaseHandles();
    m_MaskTextureHandle
        = RTHandles::Alloc(RenderTargetIdentifier {settings.targetTextureName}, settings.targetTextureName);
    m_MapPass = std::make_unique<MapRenderPass>(settings.renderPassEvent, settings.mapLayerMask);
    m_MaskPass
        = std::make_unique<MapMaskRenderPass>(settings.renderPassEvent, settings.maskLayerMask, m_MaskTextureHandle);
}

void MapRendererFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& /*renderingData*/)
{
    // Before Create has run, and after a disposal has emptied the handle, nothing is enqueued.
    if (!m_MapPass || !m_MaskPass || !m_MaskTextureHandle)
        return;
    renderer.EnqueuePass(*m_MapPass);
    renderer.EnqueuePass(*m_MaskPass);
}

void MapRendererFeature::Dispose(bool disposing)
{
    if (disposing) {
        ReleaseHandles();
        m_MaskTextureHandle = {};
    }
    ScriptableRendererFeature::Dispose(disposing);
}

void MapRendererFeature::ReleaseHandles()
{
    RTHandles::Release(m_MaskTextureHandle);
    if (m_MaskPass)
        RTHandles::Release(m_MaskPass->MaskTextureHandle());
}
