// One frame of 10,000 running tweens against a bare loop that evaluates the same easing and calls
// the same setters, measured in the same run (goal: at most 3x). The setters write into one array
// of floats, as position or alpha setters write into their components.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BenchEngineOptions.h"
#include "engine/core/Engine.h"
#include "engine/tween/Tweens.h"

namespace {

using namespace engine;
using namespace engine::tween;

// Both benchmarks use this count, and the reporter divides by it to get the cost per tween.
constexpr int kTweens = 10000;
constexpr float kFrame = 1.0f / 60.0f;

// The vector gets its full size on first use and is not resized afterwards, so every index below
// kTweens stays valid for the setters.
std::vector<float>& Targets()
{
    static std::vector<float> values(kTweens);
    return values;
}

// Captures just the index and fetches the array on each call. Both benchmarks take their setters
// from here, so they pay the same price for the std::function call and the store.
std::function<void(const float&)> SetterFor(int i)
{
    return [i](const float& v) { Targets()[static_cast<std::size_t>(i)] = v; };
}

// Picked by i % 4 in both benchmarks, so each easing serves 2,500 of the 10,000 tweens and both
// sides do the same mix of maths.
const Ease kEases[] = {Ease::OutQuad, Ease::Linear, Ease::InOutSine, Ease::OutCubic};

void BM_BareEaseAndSetterLoop(benchmark::State& state)
{
    struct Bare {
        float start, end, duration, elapsed;
        Ease ease;
        std::function<void(const float&)> set;
    };
    std::vector<Bare> tweens;
    tweens.reserve(kTweens);
    // Durations start at a million seconds. At 1/60 s a frame, the shortest tween needs about 60
    // million frames to finish, so the loop keeps measuring running tweens.
    for (int i = 0; i < kTweens; ++i)
        tweens.push_back({0, 1, 1e6f + float(i), 0, kEases[i % 4], SetterFor(i)});
    for (auto _ : state) {
        for (auto& t : tweens) {
            t.elapsed += kFrame;
            t.set(t.start + (t.end - t.start) * Evaluate(t.ease, t.elapsed / t.duration));
        }
        // Makes the compiler treat the stored floats as read elsewhere, so it can't drop or merge
        // the writes of successive frames.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}

// Sets up the same work as the bare loop: from 0 to 1, with the same durations, easings and
// setters. The engine is created before the manager is fetched and outlives the tween pointers,
// which are declared after it.
void BM_TweenManagerFrame(benchmark::State& state)
{
    Engine engine(gcbench::BenchEngineOptions("gc_bench_tween"));
    auto& manager = Tweens::Manager();
    std::vector<TweenerPtr<float>> tweens;
    tweens.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        auto t = Tweens::To<float>([] { return 0.0f; }, SetterFor(i), 1, 1e6f + float(i));
        t->SetEase(kEases[i % 4]);
        tweens.push_back(std::move(t));
    }
    manager.Update(0, 0); // takes the new tweens in
    for (auto _ : state) {
        manager.Update(kFrame, kFrame);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}

BENCHMARK(BM_BareEaseAndSetterLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TweenManagerFrame)->Unit(benchmark::kMicrosecond);

// Sorts results by name: one containing "Bare" is the baseline, any other counts as the manager's
// time. A further benchmark without "Bare" in its name would therefore overwrite managed_.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const std::string name = run.benchmark_name();
            if (name.find("Bare") != std::string::npos)
                bare_ = run.GetAdjustedRealTime();
            else
                managed_ = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Both times are in microseconds because both benchmarks are registered with that unit.
        // Multiplying by 1000 and dividing by the count gives nanoseconds: 500 us for 10,000
        // tweens is 50 ns each.
        std::printf("\ntweens: %d running, one frame; %.1f us bare, %.1f us through the tween manager: %.2fx "
                    "(goal <= 3x), %.1f ns per tween\n",
            kTweens, bare_, managed_, managed_ / bare_, managed_ * 1000.0 / kTweens);
    }

private:
    double bare_ = 0;
    double managed_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
