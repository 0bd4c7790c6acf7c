#pragma once
// Brackets a pass's work in a profiling sample; the sample closes when the scope ends, also when
// the work throws.
#include "engine/render/CommandBuffer.h"
#include "engine/render/ProfilingSampler.h"
#include "engine/render/RenderProfiler.h"

namespace engine::render {

class ProfilingScope {
public:
    ProfilingScope(const CommandBuffer& buffer, const ProfilingSampler& sampler)
        : sample_(RenderProfiler::Begin(sampler.Name(), buffer.Name()))
    {
    }
    ProfilingScope(const ProfilingScope&) = delete;
    ProfilingScope& operator=(const ProfilingScope&) = delete;
    ~ProfilingScope() { RenderProfiler::End(sample_); }

private:
    int sample_;
};

} // namespace engine::render
