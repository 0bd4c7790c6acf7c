#pragma once
// A render pass: work that a renderer feature adds to a camera's frame at an injection point. The
// renderer calls, for each camera that has the pass enqueued: OnCameraSetup, Configure (with the
// camera target's description), then binds the pass's target (the camera's when the pass configured
// none) and clears it as configured, then Execute and OnCameraCleanup. The configured target and
// clear last for that one camera.
#include "engine/core/Math.h"
#include "engine/render/ClearFlag.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/DrawingSettings.h"
#include "engine/render/RTHandle.h"
#include "engine/render/RenderPassEvent.h"
#include "engine/render/RenderTextureDescriptor.h"
#include "engine/render/RenderingData.h"
#include "engine/render/ScriptableRenderContext.h"
#include "engine/render/ShaderTagId.h"

namespace engine::render {

class ScriptableRenderPass {
public:
    virtual ~ScriptableRenderPass() = default;

    RenderPassEvent renderPassEvent = RenderPassEvent::AfterRenderingOpaques;

    virtual void OnCameraSetup(CommandBuffer& /*cmd*/, const RenderingData& /*renderingData*/) { }
    virtual void Configure(CommandBuffer& /*cmd*/, const RenderTextureDescriptor& /*cameraTextureDescriptor*/) { }
    virtual void Execute(ScriptableRenderContext& context, RenderingData& renderingData) = 0;
    virtual void OnCameraCleanup(CommandBuffer& /*cmd*/) { }

    void ConfigureTarget(const RTHandle& colorAttachment) { colorAttachment_ = colorAttachment; }
    void ConfigureClear(ClearFlag flags, Color color)
    {
        clearFlag_ = flags;
        clearColor_ = color;
    }
    // None when the pass draws into the camera's target.
    const RTHandle& ColorAttachment() const { return colorAttachment_; }
    ClearFlag GetClearFlag() const { return clearFlag_; }
    Color GetClearColor() const { return clearColor_; }
    // The renderer forgets the last camera's target and clear before Configure.
    void ResetTarget();

    // Drawing through the passes tagged `shaderTagId`, sorted from the camera being rendered.
    static DrawingSettings CreateDrawingSettings(
        const ShaderTagId& shaderTagId, const RenderingData& renderingData, SortingCriteria sortingCriteria);

private:
    RTHandle colorAttachment_;
    ClearFlag clearFlag_ = ClearFlag::None;
    Color clearColor_ = Color::Black();
};

} // namespace engine::render
