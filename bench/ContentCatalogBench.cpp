// Loading and indexing a 100,000-location catalog against a bare simdjson parse of the same
// file, measured in the same run. The ratio is what matters (the goal is at most 2x): the
// bare parse is the floor any JSON catalog reader pays.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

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

BENCHMARK(BM_BareSimdjsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSimdjsonParseWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexCatalog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCatalogFile)->Unit(benchmark::kMillisecond);

// Prints the ratios after the table, from the same run's figures.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const double ms = run.GetAdjustedRealTime();
            const std::string name = run.benchmark_name();
            if (name.find("BareSimdjsonParseWarm") != std::string::npos) {
                warm_ = ms;
            } else if (name.find("BareSimdjsonParse") != std::string::npos) {
                bare_ = ms;
            } else if (name.find("IndexCatalog") != std::string::npos) {
                index_ = ms;
            } else if (name.find("LoadCatalogFile") != std::string::npos) {
                load_ = ms;
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double mb = static_cast<double>(File().bytes) / 1e6;
        std::printf("\ncatalog: %d locations, %.2f MB\n", kLocations, mb);
        std::printf("bare simdjson parse:        %8.2f ms  %8.1f MB/s\n", bare_, mb / (bare_ / 1e3));
        std::printf("bare parse, warm parser:    %8.2f ms  %8.1f MB/s\n", warm_, mb / (warm_ / 1e3));
        std::printf(
            "parse + index:              %8.2f ms  %8.1f MB/s  ratio %.2fx (goal <= 2x), %.2fx of the warm parse\n",
            index_, mb / (index_ / 1e3), index_ / bare_, index_ / warm_);
        std::printf("read + hash check + index:  %8.2f ms  %8.1f MB/s  ratio %.2fx\n", load_, mb / (load_ / 1e3),
            load_ / bare_);
    }

private:
    double bare_ = 0, warm_ = 0, index_ = 0, load_ = 0;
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
