#pragma once
// The world map's renderer feature: adds the map pass and then the mask pass, at one injection
// point, to every camera the renderer draws. The mask handle is allocated at creation under the
// settings' target name. Re-creating or disposing the feature releases every handle it or its mask
// pass allocated, so repeated cycles keep the number of live handles constant.
#include <memory>
#include <string>

#include "ScriptsGameCore/Rendering/MapMaskRenderPass.h"
#include "ScriptsGameCore/Rendering/MapRenderPass.h"
#include "engine/render/RTHandle.h"
#include "engine/render/RenderPassEvent.h"
#include "engine/render/ScriptableRendererFeature.h"

class MapRendererFeature : public engine::render::ScriptableRendererFeature {
public:
    class MaskSettings {
    public:
        engine::render::RenderPassEvent renderPassEvent = engine::render::RenderPassEvent::BeforeRendering;
        int mapLayerMask = 0;
        int maskLayerMask = 0;
        std::string targetTextureName = "_MapMaskTexture";
    };

    MapRendererFeature() = default;
    // Releases what a missing disposal left.
    ~MapRendererFeature() override;

    using ScriptableRendererFeature::Dispose;
    void Create() override;
    void AddRenderPasses(
        engine::render::ScriptableRenderer& renderer, engine::render::RenderingData& renderingData) override;

    MaskSettings settings;

    const MapRenderPass* MapPass() const { return m_MapPass.get(); }
    const MapMaskRenderPass* MaskPass() const { return m_MaskPass.get(); }
    const engine::render::RTHandle& MaskTextureHandle() const { return m_MaskTextureHandle; }

protected:
    void Dispose(bool disposing) override;

private:
    void ReleaseHandles();

    std::unique_ptr<MapRenderPass> m_MapPass;
    std::unique_ptr<MapMaskRenderPass> m_MaskPass;
    engine::render::RTHandle m_MaskTextureHandle;
};
