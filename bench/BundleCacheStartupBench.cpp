// Content start-up with 10,000 bundles in the bundle cache (opening the cache: its folder's
// names and its index, no bundle read) against a bare listing of the same folder with a stat of
// every file, in the same run (goal: at most 2x).
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "RatioReporter.h"
#include "engine/content/BundleCache.h"
#include "engine/content/ContentHash.h"
#include "engine/core/Engine.h"

namespace {

namespace fs = std::filesystem;
using engine::content::BundleCache;
using engine::content::Hash128;

// The reporter's label in main spells this count out as text, so a change here needs the same
// change there.
constexpr int kBundles = 10000;

// The cache that fills the folder is local to the constructor and gone when it returns, so the
// benchmarks start from what is on disk and not from a live object.
struct CacheFolder {
    fs::path root;
    fs::path folder;
    CacheFolder()
    {
        std::random_device rd;
        root = fs::temp_directory_path() / ("gc_bench_cache_" + std::to_string(rd()));
        folder = root / "bundles";
        BundleCache cache(folder);
        for (int i = 0; i < kBundles; ++i) {
            // The number makes each bundle's bytes, and so its hash, its own.
            const std::string bytes = "bundle " + std::to_string(i);
            cache.Store("group_" + std::to_string(i), Hash128::Compute(bytes), bytes);
        }
        cache.Flush();
    }
    ~CacheFolder()
    {
        // With an error code a failed removal is ignored; the throwing overload could end the
        // process from inside a destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Built on the first call, which main makes before the benchmarks run, so no timed loop pays for
// writing the bundles. The folder is removed when the static is destroyed at exit.
const CacheFolder& Folder()
{
    static CacheFolder folder;
    return folder;
}

void BM_ListingWithStat(benchmark::State& state)
{
    const fs::path& folder = Folder().folder;
    for (auto _ : state) {
        std::size_t files = 0;
        std::uintmax_t bytes = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            struct stat info {};
            if (::stat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
                ++files;
                bytes += static_cast<std::uintmax_t>(info.st_size);
            }
        }
        benchmark::DoNotOptimize(files);
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_BundleCacheOpen(benchmark::State& state)
{
    const fs::path& folder = Folder().folder;
    for (auto _ : state) {
        // Constructed and destroyed inside the timed loop, so closing the cache counts as well as
        // opening it.
        BundleCache cache(folder);
        if (!cache.Ready() || cache.BundleCount() != kBundles) {
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            state.SkipWithError("the cache did not open with every bundle");
            break;
        }
    }
}

BENCHMARK(BM_ListingWithStat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BundleCacheOpen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Folder();
    gcbench::RatioReporter reporter({{"BM_BundleCacheOpen", "BM_ListingWithStat",
        "bundle cache start-up, 10,000 bundles, vs listing + stat", false, 2.0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
