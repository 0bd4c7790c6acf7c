#pragma once
// A renderer: its features and, for each camera it draws, the camera's colour target and one run of
// the passes its features enqueue, ordered by injection point and, within one point, in the order
// they were enqueued. Base cameras clear their target to the background colour first; overlays draw
// over their base camera's target.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/render/RTHandle.h"
#include "engine/render/RenderingData.h"
#include "engine/render/ScriptableRenderContext.h"
#include "engine/render/ScriptableRenderPass.h"
#include "engine/render/ScriptableRendererFeature.h"

namespace engine::render {

class ScriptableRenderer {
public:
    ScriptableRenderer() = default;
    ScriptableRenderer(const ScriptableRenderer&) = delete;
    ScriptableRenderer& operator=(const ScriptableRenderer&) = delete;
    // Disposes the features and releases the camera targets.
    ~ScriptableRenderer();

    // Takes the feature and creates it.
    ScriptableRendererFeature& AddRendererFeature(std::unique_ptr<ScriptableRendererFeature> feature);
    template<class F, class... Args> F& AddRendererFeature(Args&&... args)
    {
        return static_cast<F&>(AddRendererFeature(std::make_unique<F>(std::forward<Args>(args)...)));
    }
    const std::vector<std::unique_ptr<ScriptableRendererFeature>>& RendererFeatures() const { return features_; }
    // Creates every feature again, as when the renderer's configuration changes.
    void RecreateFeatures();

    // For features inside AddRenderPasses; the pass must outlive the camera being rendered.
    void EnqueuePass(ScriptableRenderPass& pass) { queue_.push_back(&pass); }

    // The colour target of a base camera of this size, kept from frame to frame.
    RTHandle CameraTarget(camera::Camera& camera, const RenderTextureDescriptor& descriptor);
    // The target the camera was last drawn into; none before that.
    RTHandle FindCameraTarget(const camera::Camera& camera) const;
    // Renders one camera into `target`. A pass's exception leaves the rest of the camera undone and
    // goes on to the caller.
    void RenderCamera(ScriptableRenderContext& context, RenderingData& renderingData, const RTHandle& target);
    // Releases the targets of cameras that have been destroyed.
    void ReleaseUnusedCameraTargets();

private:
    struct CameraTargetEntry {
        Ref<camera::Camera> camera;
        RTHandle target;
    };

    std::vector<std::unique_ptr<ScriptableRendererFeature>> features_;
    std::vector<ScriptableRenderPass*> queue_;
    std::map<std::uint64_t, CameraTargetEntry> cameraTargets_;
};

} // namespace engine::render
