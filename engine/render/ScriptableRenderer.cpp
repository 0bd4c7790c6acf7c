/*
 * Runs the passes of a renderer's features for one camera at a time. Colour targets are cached by
 * camera instance id and carried over between frames. RenderCamera sets the matrices and target,
 * collects passes from the features, sorts them and steps through each one, executing a pooled
 * command buffer before and after its drawing.
 */
#include "engine/render/ScriptableRenderer.h"

#include <algorithm>

#include "engine/render/CommandBufferPool.h"
#include "engine/render/RTHandles.h"

namespace engine::render {

ScriptableRenderer::~ScriptableRenderer()
{
    // Destroying a feature does not dispose it, since the base destructor is defaulted, so Dispose
    // is called here.
    for (auto& feature : features_)
        feature->Dispose();
    for (auto& [id, entry] : cameraTargets_)
        RTHandles::Release(entry.target);
}

ScriptableRendererFeature& ScriptableRenderer::AddRendererFeature(std::unique_ptr<ScriptableRendererFeature> feature)
{
    // Create runs before the feature is stored, so if it throws, the list stays unchanged and the
    // feature is destroyed.
    feature->Create();
    features_.push_back(std::move(feature));
    return *features_.back();
}

void ScriptableRenderer::RecreateFeatures()
{
    for (auto& feature : features_)
        feature->Create();
}

RTHandle ScriptableRenderer::CameraTarget(camera::Camera& camera, const RenderTextureDescriptor& descriptor)
{
    CameraTargetEntry& entry = cameraTargets_[camera.GetInstanceId()];
    // The reference lets ReleaseUnusedCameraTargets notice a destroyed camera, which the id alone
    // cannot show.
    entry.camera = Ref<camera::Camera>(&camera);
    RTHandles::ReAllocateIfNeeded(entry.target, descriptor, FilterMode::Bilinear, TextureWrapMode::Clamp, false, 1, 0,
        "_CameraTarget " + camera.GetGameObject()->GetName());
    return entry.target;
}

RTHandle ScriptableRenderer::FindCameraTarget(const camera::Camera& camera) const
{
    auto it = cameraTargets_.find(camera.GetInstanceId());
    return it == cameraTargets_.end() ? RTHandle {} : it->second.target;
}

void ScriptableRenderer::ReleaseUnusedCameraTargets()
{
    std::erase_if(cameraTargets_, [](auto& item) {
        if (item.second.camera)
            return false;
        // The handle must be released before returning true, because erase_if then drops the
        // entry.
        RTHandles::Release(item.second.target);
        return true;
    });
}

void ScriptableRenderer::RenderCamera(
    ScriptableRenderContext& context, RenderingData& renderingData, const RTHandle& target)
{
    const CameraData& cameraData = renderingData.cameraData;
    context.SetViewProjectionMatrices(cameraData.viewMatrix, cameraData.projectionMatrix);
    context.SetRenderTarget(target);
    if (!cameraData.isOverlay && cameraData.camera)
        context.ClearRenderTarget(ClearFlag::All, cameraData.camera->BackgroundColor());

    // Removes passes left behind when a feature threw during an earlier camera's AddRenderPasses.
    queue_.clear();
    for (auto& feature : features_)
        feature->AddRenderPasses(*this, renderingData);
    // Taking the list empties queue_, so a pass enqueued during execution cannot alter the list
    // being walked.
    std::vector<ScriptableRenderPass*> passes = std::exchange(queue_, {});
    std::stable_sort(passes.begin(), passes.end(), [](const ScriptableRenderPass* a, const ScriptableRenderPass* b) {
        return a->renderPassEvent < b->renderPassEvent;
    });

    for (ScriptableRenderPass* pass : passes) {
        CommandBuffer& setup = CommandBufferPool::Get("Camera Setup");
        pass->OnCameraSetup(setup, renderingData);
        // Resetting between the two calls discards a target set in OnCameraSetup; what Configure
        // sets is bound below.
        pass->ResetTarget();
        pass->Configure(setup, cameraData.cameraTargetDescriptor);
        // Runs while the previous target is still bound: the camera's for the first pass, later
        // the one the preceding pass left.
        context.ExecuteCommandBuffer(setup);
        CommandBufferPool::Release(setup);

        context.SetRenderTarget(pass->ColorAttachment() ? pass->ColorAttachment() : target);
        if (pass->GetClearFlag() != ClearFlag::None)
            context.ClearRenderTarget(pass->GetClearFlag(), pass->GetClearColor());
        pass->Execute(context, renderingData);

        CommandBuffer& cleanup = CommandBufferPool::Get("Camera Cleanup");
        pass->OnCameraCleanup(cleanup);
        context.ExecuteCommandBuffer(cleanup);
        CommandBufferPool::Release(cleanup);
    }
}

} // namespace engine::render
