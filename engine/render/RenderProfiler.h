#pragma once
// The engine's record of profiling samples: one entry per scope, in the order the scopes opened,
// with the command buffer it belonged to, the renderers drawn while it was open and whether it was
// closed. The render pipeline clears it at the start of every frame it draws, so it holds that frame's.
#include <string>
#include <vector>

namespace engine::render {

struct ProfilingSample {
    std::string name;
    std::string bufferName;
    int drawnRenderers = 0;
    bool closed = false;
};

class RenderProfiler {
public:
    static const std::vector<ProfilingSample>& Samples();
    static void Clear();

    // For the scope and the render context.
    static int Begin(std::string name, std::string bufferName);
    static void End(int sample);
    static void CountDrawn(int renderers);
};

} // namespace engine::render
