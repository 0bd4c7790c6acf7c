// Loading and indexing a 100,000-location catalog against a bare simdjson parse of the same
// file, measured in the same run. The ratio is what matters (the goal is at most 2x): the
// bare parse is the floor any JSON catalog reader pays. Two baselines: a DOM parse with a
// fresh parser (what a one-shot reader pays, page faults of its buffers included) and with a
// warm, reused parser (the JSON work alone). The catalog reader keeps one parser and input
// buffer per thread, so repeated loads compare with the warm baseline and the first load on a
// thread (the cold load) with the fresh one. LoadFile hashes the file on a second thread
// while it parses: its CPU column is the process's CPU time, both threads together.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentPaths.h"
#include "engine/json/FileIo.h"

namespace {

namespace fs = std::filesystem;
using engine::content::ContentCatalog;

constexpr int kLocations = 100000;
constexpr int kBundles = 200;

struct CatalogFile {
    fs::path dir;
    fs::path path;
    std::size_t bytes = 0;

    CatalogFile()
    {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("gc_bench_catalog_" + std::to_string(rd()));
        fs::create_directories(dir);
        path = dir / "catalog.json";
        ContentCatalog catalog;
        catalog.locatorId = "bench";
        catalog.buildTarget = "LinuxPlayer";
        const char* types[]
            = {"engine.GameObject", "engine.content.TextAsset", "GameCore.UIPreset", "engine.content.SceneAsset"};
        for (int b = 0; b < kBundles; ++b) {
            const std::string name = "group_" + std::to_string(b) + ".bundle";
            const bool remote = b % 2 == 1;
            catalog.bundles.push_back(
                {name, remote ? "http://127.0.0.1:8080/LinuxPlayer/" + name : "{RuntimePath}/LinuxPlayer/" + name,
                    "engine.content.AssetBundleProvider", "group_" + std::to_string(b), std::string(32, 'a'),
                    static_cast<std::uint32_t>(b), 100000 + b});
        }
        // Each entry is a real location: its own address, a few labels shared by many.
        const int bundles = kBundles; // keep the first bundle count (the loop adds none)
        for (int i = kBundles; i < kLocations; ++i) {
            engine::content::CatalogAssetEntry asset;
            asset.keys.push_back(
                "Assets/Art/Prefabs/Group" + std::to_string(i % 97) + "/item_" + std::to_string(i) + ".prefab");
            if (i % 10 == 0) {
                asset.keys.push_back("label_" + std::to_string(i % 7));
            }
            asset.providerId = "engine.content.BundledAssetProvider";
            asset.type = types[i % 4];
            asset.bundles.push_back(static_cast<std::uint32_t>(i % bundles));
            catalog.assets.push_back(std::move(asset));
        }
        catalog.WriteFile(path);
        bytes = fs::file_size(path);
    }
    ~CatalogFile()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const CatalogFile& File()
{
    static CatalogFile file;
    return file;
}

std::string Expand(std::string_view id)
{
    return engine::content::ContentPaths::ExpandTokens(id, "/pkg/content", "/data");
}

// A parser made for the parse, as a one-shot reader of the file must (it allocates and
// touches its buffers every time).
void BM_BareSimdjsonParse(benchmark::State& state)
{
    const std::string text = engine::json::ReadFile(File().path);
    const simdjson::padded_string padded(text);
    for (auto _ : state) {
        simdjson::dom::parser parser;
        simdjson::dom::element root = parser.parse(padded);
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File().bytes));
}

// The same with a warm parser reused across iterations: the floor of the JSON work itself.
void BM_BareSimdjsonParseWarm(benchmark::State& state)
{
    const std::string text = engine::json::ReadFile(File().path);
    const simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root = parser.parse(padded);
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File().bytes));
}

void BM_IndexCatalog(benchmark::State& state)
{
    const std::string text = engine::json::ReadFile(File().path);
    for (auto _ : state) {
        auto map = ContentCatalog::Index(text, Expand, "bench");
        benchmark::DoNotOptimize(map);
        // Tearing the index down is not part of loading it.
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File().bytes));
}

void BM_LoadCatalogFile(benchmark::State& state)
{
    for (auto _ : state) {
        auto map = ContentCatalog::LoadFile(File().path, Expand);
        benchmark::DoNotOptimize(map);
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File().bytes));
}

// The first load on a thread: the reader's parser and input buffer are new, as at start-up.
void BM_LoadCatalogFileCold(benchmark::State& state)
{
    for (auto _ : state) {
        std::shared_ptr<engine::content::ResourceLocationMap> map;
        std::thread([&map] { map = ContentCatalog::LoadFile(File().path, Expand); }).join();
        benchmark::DoNotOptimize(map);
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File().bytes));
}

BENCHMARK(BM_BareSimdjsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSimdjsonParseWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexCatalog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCatalogFile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_LoadCatalogFileCold)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Prints the ratios after the table, from the same run's figures.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const Figure figure {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            const std::string name = run.benchmark_name();
            if (name.find("BareSimdjsonParseWarm") != std::string::npos) {
                warm_ = figure;
            } else if (name.find("BareSimdjsonParse") != std::string::npos) {
                fresh_ = figure;
            } else if (name.find("IndexCatalog") != std::string::npos) {
                index_ = figure;
            } else if (name.find("LoadCatalogFileCold") != std::string::npos) {
                cold_ = figure;
            } else if (name.find("LoadCatalogFile") != std::string::npos) {
                load_ = figure;
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double mb = static_cast<double>(File().bytes) / 1e6;
        std::printf("\ncatalog: %d locations, %.2f MB; wall-clock ms, ratios to the bare parses (goal <= 2x)\n",
            kLocations, mb);
        const auto line = [&](const char* what, const Figure& f) {
            std::printf("%-44s %7.2f ms %7.1f MB/s  %5.2fx fresh  %5.2fx warm  (cpu %.2f ms)\n", what, f.ms,
                mb / (f.ms / 1e3), f.ms / fresh_.ms, f.ms / warm_.ms, f.cpu);
        };
        line("bare simdjson DOM parse, fresh parser:", fresh_);
        line("bare simdjson DOM parse, warm parser:", warm_);
        line("parse + index (Index, text in memory):", index_);
        line("read + hash check + index (LoadFile):", load_);
        line("LoadFile, first on its thread (cold):", cold_);
    }

private:
    struct Figure {
        double ms = 0;
        double cpu = 0;
    };
    Figure fresh_, warm_, index_, load_, cold_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    File();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
