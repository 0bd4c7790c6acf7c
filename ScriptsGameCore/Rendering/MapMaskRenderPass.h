#pragma once
// Draws the map's mask: an R8 target of the camera's size, cleared to 1, into which the visible
// transparent-queue renderers on the pass's layers draw through their shader pass tagged
// "MapMask2D"; then publishes it to every shader as "_MapMaskTexture". The pass keeps its own
// reference to the mask handle and replaces it when the camera's size changes.
#include <string>

#include "engine/render/FilteringSettings.h"
#include "engine/render/RTHandle.h"
#include "engine/render/RenderPassEvent.h"
#include "engine/render/ScriptableRenderPass.h"
#include "engine/render/ShaderTagId.h"

class MapMaskRenderPass : public engine::render::ScriptableRenderPass {
public:
    MapMaskRenderPass(
        engine::render::RenderPassEvent renderPassEvent, int layerMask, engine::render::RTHandle maskTextureHandle);

    void OnCameraSetup(engine::render::CommandBuffer& cmd, const engine::render::RenderingData& renderingData) override;
    void Configure(engine::render::CommandBuffer& cmd,
        const engine::render::RenderTextureDescriptor& cameraTextureDescriptor) override;
    void Execute(
        engine::render::ScriptableRenderContext& context, engine::render::RenderingData& renderingData) override;

    // The handle the pass draws into: the one it was given until the first reallocation.
    const engine::render::RTHandle& MaskTextureHandle() const { return m_MaskTextureHandle; }
    const engine::render::FilteringSettings& FilteringSettings() const { return m_FilteringSettings; }

private:
    std::string m_ProfilerTag = "Map Mask Pass";
    std::string m_GlobalMaxTextureName = "_MapMaskTexture";
    engine::render::ShaderTagId m_ShaderTagId {"MapMask2D"};
    engine::render::FilteringSettings m_FilteringSettings;
    engine::render::RTHandle m_MaskTextureHandle;
};
