/*
 * Records profiling samples in a per-engine list and credits drawn renderers to the open ones.
 * Begin returns a sample's index, which End needs to close it. Clear empties samples and open
 * indices together, since an index left open would point past the list.
 */
#include "engine/render/RenderProfiler.h"

#include "engine/core/Engine.h"

namespace engine::render {
namespace {

struct ProfilerService {
    explicit ProfilerService(Engine&) { }
    std::vector<ProfilingSample> samples;
    std::vector<int> open;
};

ProfilerService& Profiler() { return Engine::Current().Service<ProfilerService>(); }

} // namespace

const std::vector<ProfilingSample>& RenderProfiler::Samples() { return Profiler().samples; }

void RenderProfiler::Clear()
{
    ProfilerService& profiler = Profiler();
    profiler.samples.clear();
    profiler.open.clear();
}

int RenderProfiler::Begin(std::string name, std::string bufferName)
{
    ProfilerService& profiler = Profiler();
    profiler.samples.push_back({std::move(name), std::move(bufferName), 0, false});
    const int index = static_cast<int>(profiler.samples.size()) - 1;
    profiler.open.push_back(index);
    return index;
}

void RenderProfiler::End(int sample)
{
    ProfilerService& profiler = Profiler();
    // Removal is by value, not from the end, so samples may close in any order.
    std::erase(profiler.open, sample);
    if (sample >= 0 && sample < static_cast<int>(profiler.samples.size()))
        profiler.samples[static_cast<std::size_t>(sample)].closed = true;
}

void RenderProfiler::CountDrawn(int renderers)
{
    ProfilerService& profiler = Profiler();
    // Nested samples each take the full count: with an outer and an inner one open, 3 renderers
    // add 3 to both.
    for (int index : profiler.open)
        profiler.samples[static_cast<std::size_t>(index)].drawnRenderers += renderers;
}

} // namespace engine::render
