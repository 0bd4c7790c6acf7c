#pragma once
// The drawing step both map passes share: on a pooled command buffer named by the profiler tag,
// inside a profiling scope of that name, draw the culled renderers through the shader passes tagged
// `shaderTagId`, sorted as the camera sorts opaque renderers, with `filtering`; after the scope,
// `afterScope` adds to the buffer, the context executes it and it returns to the pool. When drawing
// throws, the scope closes, the rest is skipped and the failure goes on, but the buffer still
// returns to the pool, so a pass that keeps failing does not grow it frame by frame.
#include <functional>
#include <string>

#include "engine/render/CommandBuffer.h"
#include "engine/render/FilteringSettings.h"
#include "engine/render/RenderingData.h"
#include "engine/render/ScriptableRenderContext.h"
#include "engine/render/ShaderTagId.h"

// The filtering of both map passes: the transparent queues on `layerMask`, every rendering layer,
// motion-vector objects not excluded.
engine::render::FilteringSettings MapFilteringSettings(int layerMask);

void DrawMapPass(engine::render::ScriptableRenderContext& context, engine::render::RenderingData& renderingData,
    const std::string& profilerTag, const engine::render::ShaderTagId& shaderTagId,
    const engine::render::FilteringSettings& filtering,
    const std::function<void(engine::render::CommandBuffer&)>& afterScope = {});
