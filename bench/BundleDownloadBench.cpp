// Downloading bundles into the bundle cache (each checked against its hash, written through a
// staging file and renamed) against one `curl --parallel --parallel-max 8` process fetching the
// same files to disk, both from the same local server on 127.0.0.1 in the same run. Goals: at
// least 1.0x curl's speed for 2,000 bundles of 64 KiB, 0.9x for 200 of 1 MiB.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "RatioReporter.h"
#include "engine/content/AssetBundleProvider.h"
#include "engine/content/AssetBundleRequestOptions.h"
#include "engine/content/BundleCache.h"
#include "engine/content/Content.h"
#include "engine/content/ContentHash.h"
#include "engine/core/Engine.h"
#include "tests/support/LocalHttpServer.h"

namespace {

namespace fs = std::filesystem;
using namespace engine::content;

struct BundleSet {
    std::string folder;
    int count;
    std::size_t size;
};
// The position in this array is the benchmark argument: Arg(0) is 2,000 x 64 KiB = 125 MiB, Arg(1)
// is 200 x 1 MiB = 200 MiB. Site::locations is filled in the same order, so one index picks
// matching entries in both.
const BundleSet kSets[] = {{"small", 2000, 64u << 10}, {"large", 200, 1u << 20}};

// Everything on disk lives under root: www is what the server hands out, data is the engine's
// persistent folder, and curl's output and config files sit beside them. One remove_all in the
// destructor therefore clears it all.
struct Site {
    fs::path root;
    gctest::LocalHttpServer server;
    std::vector<LocationList> locations;

    Site()
    {
        std::random_device rd;
        root = fs::temp_directory_path() / ("gc_bench_download_" + std::to_string(rd()));
        // A fixed seed gives the same bundle bytes, and so the same hashes, on every run.
        std::mt19937_64 random(42);
        for (const auto& set : kSets) {
            fs::create_directories(root / "www" / set.folder);
            LocationList list;
            for (int i = 0; i < set.count; ++i) {
                std::string bytes(set.size, '\0');
                for (std::size_t b = 0; b < bytes.size(); b += 8) {
                    const auto value = random();
                    // Each draw fills eight bytes, so 64 KiB takes 8,192 draws. The min shortens
                    // the last copy if a set's size is ever not a multiple of eight.
                    std::memcpy(bytes.data() + b, &value, std::min<std::size_t>(8, bytes.size() - b));
                }
                const std::string name = set.folder + "_" + std::to_string(i);
                // The temporary stream closes at the end of the statement, so the file is complete
                // on disk before anything can request it.
                std::ofstream(root / "www" / set.folder / (name + ".bundle"), std::ios::binary) << bytes;
                // Name, hash and size come from the very bytes just written, so the hash check of
                // a download has the right value to compare with.
                auto options = std::make_shared<AssetBundleRequestOptions>(
                    name, ContentHash::Hash128Hex(bytes), 0u, static_cast<std::int64_t>(bytes.size()));
                list.push_back(MakeLocation(name + ".bundle", server.Url("/" + set.folder + "/" + name + ".bundle"),
                    AssetBundleProvider::kProviderId, ResourceType::AssetBundle(), {}, options));
            }
            locations.push_back(std::move(list));
        }
        // With www mounted at the root, /small/small_0.bundle is read from
        // www/small/small_0.bundle, which is the URL form both the locations and curl's config
        // use.
        server.Server().set_mount_point("/", (root / "www").string());
    }
    ~Site()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Site& TheSite()
{
    static Site site;
    return site;
}

void BM_ContentDownload(benchmark::State& state)
{
    Site& site = TheSite();
    const auto index = static_cast<std::size_t>(state.range(0));
    const LocationList& locations = site.locations[index];
    std::int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the data folder before a new engine starts makes each iteration download the
        // whole set instead of finding the previous one's bundles.
        fs::remove_all(site.root / "data");
        engine::EngineOptions options;
        options.echoLog = false;
        options.persistentDataPath = site.root / "data";
        auto engine = std::make_unique<engine::Engine>(options);
        state.ResumeTiming();
        auto download = Content::DownloadDependenciesAsync(locations);
        // The download is driven from this thread by ticking with a zero time step, so the cost of
        // the ticks is part of the measured time.
        while (!download.IsDone()) {
            engine->Tick(0);
        }
        state.PauseTiming();
        // The folder began empty, so a count equal to the number of locations shows that the
        // bundles really reached the cache. This has to be read before the engine is reset below.
        if (download.Status() != AsyncOperationStatus::Succeeded
            || BundleCache::Current().BundleCount() != locations.size()) {
            state.SkipWithError(("download failed: " + download.Operation()->ExceptionMessage()).c_str());
            break;
        }
        // The total is read while the handle is still held; the handle is then released before the
        // engine it ran on is destroyed.
        bytes += download.GetDownloadStatus().TotalBytes;
        download.Release();
        engine.reset();
        // The timer must be running again here, because the next iteration begins by pausing it.
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
}

void BM_CurlParallel(benchmark::State& state)
{
    Site& site = TheSite();
    const auto& set = kSets[state.range(0)];
    const fs::path out = site.root / "curl";
    const fs::path config = site.root / ("curl_" + set.folder + ".cfg");
    {
        std::ofstream cfg(config);
        for (int i = 0; i < set.count; ++i) {
            const std::string name = set.folder + "_" + std::to_string(i) + ".bundle";
            cfg << "url = \"" << site.server.Url("/" + set.folder + "/" + name) << "\"\n";
            cfg << "output = \"" << (out / name).string() << "\"\n";
        }
    }
    // -f turns an HTTP error into a failing exit code, which the loop checks, instead of a saved
    // error page. The single quotes keep the shell from splitting the path.
    const std::string command = "curl --parallel --parallel-max 8 -s -f -K '" + config.string() + "'";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        // Without --create-dirs curl does not make missing output folders, so the folder is
        // recreated after being emptied.
        fs::create_directories(out);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * set.count * set.size));
}

// Wall-clock time is needed because curl works in a child process, whose CPU time is not this
// thread's; the download benchmark uses it too so that the two compare.
BENCHMARK(BM_CurlParallel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ContentDownload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Writes and hashes both sets up front, so the first benchmark does not carry that cost.
    TheSite();
    gcbench::RatioReporter reporter({
        {"BM_ContentDownload/0", "BM_CurlParallel/0", "2,000 x 64 KiB into the bundle cache vs curl --parallel", true,
            1.0},
        {"BM_ContentDownload/1", "BM_CurlParallel/1", "200 x 1 MiB into the bundle cache vs curl --parallel", true,
            0.9},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
