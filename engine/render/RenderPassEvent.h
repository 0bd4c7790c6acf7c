#pragma once
// Injection points of a camera's frame, in the order they run. Passes of one point run in the order
// they were enqueued.
namespace engine::render {

enum class RenderPassEvent {
    BeforeRendering = 0,
    BeforeRenderingOpaques = 100,
    AfterRenderingOpaques = 200,
    BeforeRenderingTransparents = 300,
    AfterRenderingTransparents = 400,
    AfterRendering = 500,
};

} // namespace engine::render
