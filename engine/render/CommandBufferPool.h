#pragma once
// Command buffers reused from frame to frame. Get hands out a cleared buffer with the given name
// (owned by the pool); Release takes it back. The pool lives as long as the engine.
#include <string>

#include "engine/render/CommandBuffer.h"

namespace engine::render {

class CommandBufferPool {
public:
    static CommandBuffer& Get(std::string name = {});
    // A buffer the pool did not hand out, or one already returned, is ignored.
    static void Release(CommandBuffer& buffer);

    // Buffers handed out and not yet returned; buffers made so far.
    static int CountActive();
    static int CountAll();
};

} // namespace engine::render
