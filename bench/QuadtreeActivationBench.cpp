// The camera-view activation of 100,000 world entities, of which about 1% are in view and 1% move
// each frame: the manager's late update (re-filing the moved ones, querying the view, switching
// entities on and off) against a brute-force pass over the same entity components that reads each
// one's bounds and switches it (goal: at least 20x faster), and against a bare scan of a packed
// array of the same rectangles (reported for scale).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "BenchEngineOptions.h"
#include "PackedRectScan.h"
#include "RatioReporter.h"
#include "ScriptsGameCore/Quadtree/QuadtreeManager.h"
#include "engine/core/GameObject.h"

namespace {

using namespace engine;
using GameCore::QuadtreeEntity;

constexpr int kEntities = 100000;
constexpr float kWorld = 10000;
constexpr float kHalfView = 500; // a 1000 x 1000 view: about 1% of the world
constexpr int kMovesPerFrame = kEntities / 100;

// Runs the manager's late update on demand.
class BenchManager : public GameCore::QuadtreeManager {
public:
    void RunLateUpdate() { LateUpdate(); }
};

struct Scene {
    Scene()
    {
        engine = std::make_unique<Engine>(gcbench::BenchEngineOptions("gc_bench_activation"));
        Ref<GameObject> cameraObject = GameObject::Create("camera");
        auto camera = cameraObject->AddComponent<camera::Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(kHalfView);
        camera->SetAspect(1);
        cameraObject->GetTransform().SetPosition({kWorld / 2, kWorld / 2, 0});
        manager = GameObject::Create("world")->AddComponent<BenchManager>();
        manager->worldBounds = {0, 0, kWorld, kWorld};
        manager->nodeCapacity = 16;
        manager->maxDepth = 10;
        manager->cameraPadding = 0;
        manager->gameCamera = camera;
        manager->Initialize();
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> pos(1, kWorld - 1);
        for (int i = 0; i < kEntities; ++i) {
            Ref<GameObject> object = GameObject::Create("e");
            object->GetTransform().SetPosition({pos(rng), pos(rng), 0});
            auto entity = object->AddComponent<QuadtreeEntity>();
            entities.push_back(entity.Get());
            manager->AddEntity(entity.Get());
        }
        for (auto* e : entities)
            packed.push_back(e->bounds());
        engine->Tick(0); // wakes everything
    }

    // Moves 1% of the entities by a small step and reports them, as their movement checks would.
    void MoveSome(std::mt19937& rng)
    {
        std::uniform_int_distribution<int> pick(0, kEntities - 1);
        std::uniform_real_distribution<float> step(-20, 20);
        for (int i = 0; i < kMovesPerFrame; ++i) {
            QuadtreeEntity* e = entities[static_cast<std::size_t>(pick(rng))];
            Vector3 p = e->GetTransform().Position();
            p.x = std::clamp(p.x + step(rng), 1.0f, kWorld - 1);
            p.y = std::clamp(p.y + step(rng), 1.0f, kWorld - 1);
            e->GetTransform().SetPosition(p);
            manager->NotifyEntityMoved(e);
        }
    }

    std::unique_ptr<Engine> engine;
    Ref<BenchManager> manager;
    std::vector<QuadtreeEntity*> entities;
    std::vector<Rect> packed;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

Rect View()
{
    return {kWorld / 2 - kHalfView, kWorld / 2 - kHalfView, 2 * kHalfView, 2 * kHalfView};
}

void BM_BruteForceOverComponents(benchmark::State& state)
{
    Scene& s = TheScene();
    std::mt19937 rng(3);
    std::vector<QuadtreeEntity*> entering;
    for (auto _ : state) {
        state.PauseTiming();
        s.MoveSome(rng);
        state.ResumeTiming();
        // Every entity's bounds through its component, its own active flag as the active set, and
        // the frame's deactivations before its activations, as the manager does them.
        entering.clear();
        const Rect view = View();
        for (QuadtreeEntity* e : s.entities) {
            const bool inView = e->bounds().Overlaps(view);
            if (inView == e->IsQuadtreeActive())
                continue;
            if (inView)
                entering.push_back(e);
            else
                e->OnQuadtreeDeactivate();
        }
        for (QuadtreeEntity* e : entering)
            e->OnQuadtreeActivate();
        state.PauseTiming();
        s.manager->RunLateUpdate(); // keeps the manager's queue from growing across iterations
        state.ResumeTiming();
    }
}

void BM_BarePackedQuery(benchmark::State& state)
{
    Scene& s = TheScene();
    std::vector<int> found;
    for (auto _ : state) {
        gcbench::ScanPackedRects(s.packed, View(), found);
        benchmark::DoNotOptimize(found.data());
    }
}

void BM_ManagerLateUpdate(benchmark::State& state)
{
    Scene& s = TheScene();
    std::mt19937 rng(3);
    for (auto _ : state) {
        state.PauseTiming();
        s.MoveSome(rng);
        state.ResumeTiming();
        s.manager->RunLateUpdate();
    }
    state.counters["active"] = double(s.manager->ActiveEntities().size());
}

BENCHMARK(BM_BruteForceOverComponents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarePackedQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ManagerLateUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TheScene();
    gcbench::RatioReporter reporter({
        {"BM_ManagerLateUpdate", "BM_BruteForceOverComponents", "activation update vs brute force over components",
            true, 20.0},
        {"BM_ManagerLateUpdate", "BM_BarePackedQuery", "activation update vs bare query of packed rectangles", true, 0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
