#pragma once
// An inclusive range of render-queue values. Queues up to 2500 are opaque, above it transparent.
namespace engine::render {

struct RenderQueueRange {
    static constexpr RenderQueueRange All() { return {0, 5000}; }
    static constexpr RenderQueueRange Opaque() { return {0, 2500}; }
    static constexpr RenderQueueRange Transparent() { return {2501, 5000}; }

    int lowerBound = 0;
    int upperBound = 5000;

    constexpr bool Contains(int queue) const { return queue >= lowerBound && queue <= upperBound; }
    bool operator==(const RenderQueueRange&) const = default;
};

} // namespace engine::render
