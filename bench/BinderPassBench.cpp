// A binder pass over 10,000 unchanged bindings of the four attribute kinds, against a bare loop
// that calls the same getters and compares each result with the last one. Goal: the pass at most
// 2x the bare loop and about 5 ns per binding.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BenchEngineOptions.h"
#include "RatioReporter.h"
#include "ScriptsGameCore/Components/AttributeBinderComponent.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace {

// Keep it a multiple of 4: each kind gets a quarter, 2,500 here, while the item counts below use
// the whole number.
constexpr int kBindings = 10000;

// The values the getters read; nothing changes them, so no pass writes a widget.
struct Model {
    std::vector<std::string> texts = std::vector<std::string>(kBindings / 4, "label");
    std::vector<std::int32_t> integers = std::vector<std::int32_t>(kBindings / 4, 7);
    std::vector<float> floats = std::vector<float>(kBindings / 4, 0.5f);
    // char rather than bool, because std::vector<bool> packs its values into bits and would add
    // unpacking to the getter's cost.
    std::vector<char> flags = std::vector<char>(kBindings / 4, 1);

    std::function<std::string()> Text(int i) const
    {
        // Captures this, so the model must stay in place while its getters are in use. The string
        // is returned by value, a copy that both benchmarks pay for.
        return [this, i] { return texts[static_cast<std::size_t>(i)]; };
    }
    std::function<std::int32_t()> Integer(int i) const
    {
        return [this, i] { return integers[static_cast<std::size_t>(i)]; };
    }
    std::function<float()> Float(int i) const
    {
        return [this, i] { return floats[static_cast<std::size_t>(i)]; };
    }
    std::function<bool()> Flag(int i) const
    {
        return [this, i] { return flags[static_cast<std::size_t>(i)] != 0; };
    }
};

template<class T> struct Polled {
    std::function<T()> getter;
    T last;
};

// The least a binder has to do: call, compare and store on a change. With the model constant the
// store is not reached.
template<class T> void Poll(std::vector<Polled<T>>& list)
{
    for (auto& p : list) {
        T now = p.getter();
        if (!(now == p.last))
            p.last = std::move(now);
    }
}

void BM_BareGetterLoop(benchmark::State& state)
{
    Model model;
    std::vector<Polled<std::string>> texts;
    std::vector<Polled<std::int32_t>> integers;
    std::vector<Polled<float>> floats;
    std::vector<Polled<bool>> flags;
    for (int i = 0; i < kBindings / 4; ++i) {
        // The last value is seeded from the getter itself, so even the first timed pass finds
        // nothing changed.
        texts.push_back({model.Text(i), model.Text(i)()});
        integers.push_back({model.Integer(i), model.Integer(i)()});
        floats.push_back({model.Float(i), model.Float(i)()});
        flags.push_back({model.Flag(i), model.Flag(i)()});
    }
    for (auto _ : state) {
        Poll(texts);
        Poll(integers);
        Poll(floats);
        Poll(flags);
        // Makes the compiler assume that memory was read and changed, so it cannot carry values
        // over from one pass to the next.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBindings);
}

void BM_BinderPass(benchmark::State& state)
{
    // Declared before the references to its objects, so it is destroyed after them.
    engine::Engine engine(gcbench::BenchEngineOptions("gc_bench_binder"));
    Model model;
    auto widgets = engine::GameObject::Create("widgets");
    auto label = widgets->AddComponent<engine::ui::Text>();
    auto toggle = widgets->AddComponent<engine::ui::Toggle>();
    auto object = engine::GameObject::Create("view");
    // Inactive until the four attribute lists are filled, so whatever the component does on
    // activation finds them complete.
    object->SetActive(false);
    auto view = object->AddComponent<GameCore::AttributeBinderComponent>();
    // The names "t", "i", "f" and "b" are what the Bind calls below refer to. All bindings of one
    // kind share one entry, and three kinds share the same label.
    view->textAttributes.push_back({"t", label, GameCore::TextComponentRef::CreateSetter(*label)});
    view->integerAttributes.push_back({"i", label, GameCore::IntegerComponentRef::CreateSetter(*label)});
    view->floatAttributes.push_back({"f", label, GameCore::FloatComponentRef::CreateSetter(*label)});
    view->booleanAttributes.push_back({"b", toggle, GameCore::BooleanComponentRef::CreateSetter(*toggle)});
    object->SetActive(true);
    view->NewBinder();
    // Mixed in registration order, so the pass meets the kinds interleaved.
    for (int i = 0; i < kBindings / 4; ++i) {
        view->Bind("t", model.Text(i));
        view->Bind("i", model.Integer(i));
        view->Bind("f", model.Float(i));
        view->Bind("b", model.Flag(i));
    }
    for (auto _ : state) {
        view->UpdateBinder();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBindings);
    // The rate is bindings per second, and kInvert turns it into seconds per binding: 1,000 passes
    // in 0.05 s are 10,000,000 bindings, or 200,000,000 per second, which inverts to 5e-9 s, that
    // is 5 ns.
    state.counters["ns_per_binding"]
        = benchmark::Counter(static_cast<double>(kBindings) * static_cast<double>(state.iterations()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_BareGetterLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BinderPass)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The first two strings repeat the names under which BENCHMARK registers the functions, so
    // renaming a function means changing them here too. The 2.0 is the goal stated at the top.
    gcbench::RatioReporter reporter({
        {"BM_BinderPass", "BM_BareGetterLoop", "binder pass over 10,000 unchanged bindings vs bare loop", false, 2.0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The result is 0 whatever the ratio, so a missed goal does not show in main's return value.
    return 0;
}
