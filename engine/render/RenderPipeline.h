#pragma once
// The engine's render pipeline: in the render phase of every frame, the renderer set here draws
// every enabled base camera (cameras without per-camera data count as base), in order of depth, each
// followed by the live overlays of its stack, drawn into the base camera's target. A camera whose
// rendering throws is logged and the next one drawn. Without a renderer nothing is drawn.
// The profiler samples of the frame drawn last stay readable until the next one.
//
//     auto& pipeline = engine::render::RenderPipeline::Current();
//     pipeline.SetRenderer(std::make_unique<engine::render::ScriptableRenderer>());
#include <memory>

#include "engine/core/Engine.h"
#include "engine/render/ScriptableRenderer.h"

namespace engine::render {

class RenderPipeline {
public:
    explicit RenderPipeline(Engine& engine);
    RenderPipeline(const RenderPipeline&) = delete;
    RenderPipeline& operator=(const RenderPipeline&) = delete;
    ~RenderPipeline();

    static RenderPipeline& Current();

    // Replaces (and so disposes) the previous renderer.
    void SetRenderer(std::unique_ptr<ScriptableRenderer> renderer);
    ScriptableRenderer* Renderer() const { return renderer_.get(); }

    // Draws every camera now (the frame's render phase calls it).
    void Render();
    // The target a base camera was last drawn into; none before it was drawn.
    RTHandle LastTarget(const camera::Camera& camera) const;

private:
    void RenderBase(camera::Camera& base);

    Engine& engine_;
    HookId hook_;
    std::unique_ptr<ScriptableRenderer> renderer_;
};

} // namespace engine::render
