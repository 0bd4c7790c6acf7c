/*
 * Restores a pass's target and clear to their defaults and builds drawing settings from a camera's
 * data.
 */
#include "engine/render/ScriptableRenderPass.h"

namespace engine::render {

void ScriptableRenderPass::ResetTarget()
{
    colorAttachment_ = {};
    clearFlag_ = ClearFlag::None;
    clearColor_ = Color::Black();
}

DrawingSettings ScriptableRenderPass::CreateDrawingSettings(
    const ShaderTagId& shaderTagId, const RenderingData& renderingData, SortingCriteria sortingCriteria)
{
    DrawingSettings settings;
    settings.shaderPassNames.push_back(shaderTagId);
    settings.sortingCriteria = sortingCriteria;
    // Without a camera, distances are measured from the settings' default position.
    if (const auto& camera = renderingData.cameraData.camera)
        settings.cameraPosition = camera->WorldPosition();
    return settings;
}

} // namespace engine::render
