#pragma once
// A renderer feature: made once (Create, again whenever the renderer re-creates it), asked every
// frame for every camera to enqueue its passes, disposed when the renderer lets it go.
namespace engine::render {

class ScriptableRenderer;
struct RenderingData;

class ScriptableRendererFeature {
public:
    ScriptableRendererFeature() = default;
    ScriptableRendererFeature(const ScriptableRendererFeature&) = delete;
    ScriptableRendererFeature& operator=(const ScriptableRendererFeature&) = delete;
    virtual ~ScriptableRendererFeature() = default;

    virtual void Create() = 0;
    virtual void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) = 0;
    void Dispose() { Dispose(true); }

protected:
    // `disposing` tells an explicit disposal from a late clean-up.
    virtual void Dispose(bool /*disposing*/) { }
};

} // namespace engine::render
