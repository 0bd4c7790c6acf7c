#pragma once
// Draws the world map: the visible transparent-queue renderers on the pass's layers, through their
// shader pass tagged "Map2D", into whatever target the camera renders to.
#include <string>

#include "engine/render/FilteringSettings.h"
#include "engine/render/RenderPassEvent.h"
#include "engine/render/ScriptableRenderPass.h"
#include "engine/render/ShaderTagId.h"

class MapRenderPass : public engine::render::ScriptableRenderPass {
public:
    MapRenderPass(engine::render::RenderPassEvent renderPassEvent, int layerMask);

    void Configure(engine::render::CommandBuffer& cmd,
        const engine::render::RenderTextureDescriptor& cameraTextureDescriptor) override;
    void Execute(
        engine::render::ScriptableRenderContext& context, engine::render::RenderingData& renderingData) override;

    const engine::render::FilteringSettings& FilteringSettings() const { return m_FilteringSettings; }

private:
    std::string m_ProfilerTag = "Map Pass";
    engine::render::ShaderTagId m_ShaderTagId {"Map2D"};
    engine::render::FilteringSettings m_FilteringSettings;
};
