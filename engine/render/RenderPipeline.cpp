/*
 * Draws the engine's cameras through a hook on the frame's render phase. Render picks the base
 * cameras and sorts them by depth, then RenderBase draws each one and its overlays into one shared
 * target. For each camera it builds the matrices, culls with them and passes the result to the
 * renderer. Camera references are checked again just before use, so one destroyed earlier in the
 * same frame is skipped.
 */
#include "engine/render/RenderPipeline.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/camera/AdditionalCameraData.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderProfiler.h"

namespace engine::render {
namespace {

bool IsBase(const camera::Camera& camera)
{
    auto data = camera.GetAdditionalCameraData();
    return !data || data->RenderType() == camera::CameraRenderType::Base;
}

// `target` describes the base camera's target, for an overlay too, while the matrices come from
// the camera itself.
CameraData MakeCameraData(camera::Camera& camera, bool isOverlay, const RenderTextureDescriptor& target)
{
    CameraData data;
    data.camera = Ref<camera::Camera>(&camera);
    data.isOverlay = isOverlay;
    data.cameraTargetDescriptor = target;
    const Transform& transform = camera.GetTransform();
    data.viewMatrix = Matrix4x4::WorldToCamera(transform.Position(), transform.Rotation());
    const float aspect = camera.Aspect();
    if (camera.Orthographic()) {
        // The size is half the view's height: 5 at aspect 2 spans x from -10 to 10 and y from -5
        // to 5.
        const float size = camera.OrthographicSize();
        data.projectionMatrix = Matrix4x4::Ortho(
            -size * aspect, size * aspect, -size, size, camera.NearClipPlane(), camera.FarClipPlane());
    } else {
        data.projectionMatrix
            = Matrix4x4::Perspective(camera.FieldOfView(), aspect, camera.NearClipPlane(), camera.FarClipPlane());
    }
    return data;
}

RenderTextureDescriptor TargetDescriptor(const camera::Camera& camera)
{
    const Rect pixels = camera.PixelRect();
    RenderTextureDescriptor descriptor;
    // A rectangle that rounds to nothing still gets a one-pixel target: a width of 0.4 rounds to 0
    // and becomes 1.
    descriptor.width = std::max(1, static_cast<int>(std::lround(pixels.width)));
    descriptor.height = std::max(1, static_cast<int>(std::lround(pixels.height)));
    descriptor.colorFormat = TextureFormat::RGBA32;
    descriptor.depthBufferBits = 24;
    return descriptor;
}

} // namespace

RenderPipeline::RenderPipeline(Engine& engine)
    : engine_(engine), hook_(engine.AddFrameHook(FramePhase::Render, [this] { Render(); }))
{
}

// The hook captured `this`, so it has to be removed before the object goes, or the next frame
// would call into a dead pipeline.
RenderPipeline::~RenderPipeline() { engine_.RemoveFrameHook(hook_); }

RenderPipeline& RenderPipeline::Current() { return Engine::Current().Service<RenderPipeline>(); }

void RenderPipeline::SetRenderer(std::unique_ptr<ScriptableRenderer> renderer) { renderer_ = std::move(renderer); }

void RenderPipeline::Render()
{
    if (!renderer_)
        return;
    // The profiler keeps one frame, so a long run does not grow it.
    RenderProfiler::Clear();
    renderer_->ReleaseUnusedCameraTargets();
    std::vector<Ref<camera::Camera>> bases;
    for (auto& camera : camera::Camera::AllCameras())
        if (IsBase(*camera))
            bases.push_back(camera);
    // The sort is stable, so cameras of equal depth keep the order AllCameras gave them.
    std::stable_sort(bases.begin(), bases.end(),
        [](const Ref<camera::Camera>& a, const Ref<camera::Camera>& b) { return a->Depth() < b->Depth(); });
    for (auto& base : bases)
        if (base)
            RenderBase(*base);
}

void RenderPipeline::RenderBase(camera::Camera& base)
{
    const RenderTextureDescriptor descriptor = TargetDescriptor(base);
    // Fetched once with the base camera's description, so that the whole stack draws into the same
    // handle.
    const RTHandle target = renderer_->CameraTarget(base, descriptor);
    // The list is complete before drawing starts, so a change to the stack during a draw does not
    // disturb the loop. The bool marks overlays.
    std::vector<std::pair<Ref<camera::Camera>, bool>> cameras {{Ref<camera::Camera>(&base), false}};
    if (auto data = base.GetAdditionalCameraData())
        for (auto& overlay : data->LiveStack())
            if (overlay->IsEnabled() && overlay->GetGameObject()->ActiveInHierarchy())
                cameras.emplace_back(overlay, true);
    for (auto& [camera, isOverlay] : cameras) {
        if (!camera)
            continue;
        // The try sits inside the loop, so when the base camera fails its overlays are still
        // drawn.
        try {
            ScriptableRenderContext context;
            RenderingData data;
            data.cameraData = MakeCameraData(*camera, isOverlay, descriptor);
            // The product takes a point to camera space first and then to clip space; swapping the
            // factors would cull against the wrong view.
            data.cullResults = CullingResults::Cull(
                camera->CullingMask(), data.cameraData.projectionMatrix * data.cameraData.viewMatrix);
            renderer_->RenderCamera(context, data, target);
        } catch (const std::exception& error) {
            Log::Exception(error);
        }
    }
}

RTHandle RenderPipeline::LastTarget(const camera::Camera& camera) const
{
    return renderer_ ? renderer_->FindCameraTarget(camera) : RTHandle {};
}

} // namespace engine::render
