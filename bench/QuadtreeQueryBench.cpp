// A quadtree query over 100,000 objects on a view that holds about 600 of them, against a bare scan
// of a packed array of the same rectangles that returns the same objects (goal: at least 4x
// faster). Both collect into a reused vector, so the comparison is of finding, not of set inserts.
#include <benchmark/benchmark.h>

#include <deque>
#include <random>
#include <vector>

#include "BenchEngineOptions.h"
#include "PackedRectScan.h"
#include "RatioReporter.h"
#include "ScriptsGameCore/Quadtree/Quadtree.h"
#include "engine/core/Engine.h"

namespace {

using engine::Rect;

constexpr int kObjects = 100000;
constexpr float kWorld = 10000;
constexpr float kView = 775; // about 600 objects of 100,000 spread over the world

struct Item final : GameCore::IQuadtreeObject {
    explicit Item(Rect r) : rect(r) { }
    Rect bounds() const override { return rect; }
    GameCore::IQuadtreeNode* currentNode() const override { return node; }
    void SetCurrentNode(GameCore::IQuadtreeNode* n) override { node = n; }
    void OnQuadtreeActivate() override { }
    void OnQuadtreeDeactivate() override { }
    Rect rect;
    GameCore::IQuadtreeNode* node = nullptr;
};

struct Sink {
    std::vector<const Item*> items;
    void insert(const Item* item) { items.push_back(item); }
};

struct World {
    World()
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(0, kWorld - 10), size(1, 10);
        for (int i = 0; i < kObjects; ++i) {
            Rect r {pos(rng), pos(rng), size(rng), size(rng)};
            packed.push_back(r);
            items.emplace_back(r);
        }
        for (auto& item : items)
            tree.Insert(&item);
        std::uniform_real_distribution<float> view(0, kWorld - kView);
        for (int i = 0; i < 64; ++i)
            views.push_back({view(rng), view(rng), kView, kView});
    }
    std::vector<Rect> packed;
    std::deque<Item> items;
    GameCore::Quadtree<Item> tree {{0, 0, kWorld, kWorld}, 16, 10, 1.0f};
    std::vector<Rect> views;
};

World& TheWorld()
{
    static World world;
    return world;
}

void BM_BarePackedScan(benchmark::State& state)
{
    World& w = TheWorld();
    std::vector<int> found;
    std::size_t total = 0, v = 0;
    for (auto _ : state) {
        gcbench::ScanPackedRects(w.packed, w.views[v++ % w.views.size()], found);
        total += found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found"] = double(total) / double(state.iterations());
}

void BM_QuadtreeQuery(benchmark::State& state)
{
    World& w = TheWorld();
    Sink sink;
    sink.items.reserve(4096);
    std::size_t total = 0, v = 0;
    for (auto _ : state) {
        sink.items.clear();
        w.tree.Query(w.views[v++ % w.views.size()], sink);
        total += sink.items.size();
        benchmark::DoNotOptimize(sink.items.data());
    }
    state.counters["found"] = double(total) / double(state.iterations());
}

BENCHMARK(BM_BarePackedScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadtreeQuery)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The tree logs through the engine, so one exists for the run.
    engine::Engine engine(gcbench::BenchEngineOptions("gc_bench_quadtree"));
    benchmark::Initialize(&argc, argv);
    TheWorld();
    gcbench::RatioReporter reporter({
        {"BM_QuadtreeQuery", "BM_BarePackedScan", "quadtree query (~600 of 100,000) vs bare packed scan", true, 4.0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
