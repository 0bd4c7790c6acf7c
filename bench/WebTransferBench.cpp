// Many small transfers through engine/web against the curl command-line tool fetching the same
// from the same local server in the same run: 1,000 POSTs of 1 KiB and 2,000 GETs of 64 KiB, eight
// at a time on both sides (WebClient's parallel limit, curl's --parallel-max 8). The ratio printed
// is curl's wall time over ours, so above 1.0x means engine/web is the faster (the goal is at least
// 1.0x). curl writes the bodies to /dev/null; engine/web keeps each one in memory, as its callers
// get them. Only 127.0.0.1 is contacted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/web/WebClient.h"
#include "engine/web/WebRequest.h"
#include "tests/support/LocalHttpServer.h"

namespace {

namespace fs = std::filesystem;
using engine::web::WebRequest;

constexpr int kPosts = 1000;
constexpr std::size_t kPostBytes = 1024;
constexpr int kGets = 2000;
constexpr std::size_t kGetBytes = 64 * 1024;
// Applies to the engine side. The curl commands spell out their own 8 as text, so the two must be
// changed together.
constexpr int kParallel = 8;

// Holds what both sides share: the server, the engine, the bodies and curl's input files. Member
// order matters, because the GET handler reads getBody through this: the server is declared after
// the bodies and so is destroyed before them.
struct Setup {
    fs::path dir;
    std::string postBody = std::string(kPostBytes, 'p');
    std::string getBody = std::string(kGetBytes, 'g');
    gctest::LocalHttpServer server;
    std::unique_ptr<engine::Engine> engine;
    fs::path postConfig;
    fs::path getConfig;
    fs::path postBodyFile;

    Setup()
    {
        std::random_device rd;
        // The random number gives each run its own directory, so two runs at once don't overwrite
        // or delete each other's files.
        dir = fs::temp_directory_path() / ("gc_bench_web_" + std::to_string(rd()));
        fs::create_directories(dir);
        // Answers with the number of bytes it received, so a full 1 KiB post gets the four
        // characters "1024" back.
        server.Server().Post("/post", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(std::to_string(request.body.size()), "text/plain");
        });
        // Accepts any number in the path and returns the same body for each. The numbers serve to
        // make the 2,000 URLs different.
        server.Server().Get(R"(/file/(\d+))", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(getBody, "application/octet-stream");
        });

        // The engine's directories all lie under dir, so the destructor's single removal covers
        // them as well.
        engine::EngineOptions options;
        options.persistentDataPath = dir / "persistent";
        options.streamingAssetsPath = dir / "streaming";
        options.dataPath = dir / "data";
        options.echoLog = false;
        engine = std::make_unique<engine::Engine>(options);
        engine->Service<engine::web::WebClient>().SetMaxParallel(kParallel);

        postBodyFile = dir / "body.bin";
        // The temporary stream closes at the end of this statement, so the whole body is on disk
        // before any curl process opens the file.
        std::ofstream(postBodyFile, std::ios::binary) << postBody;
        postConfig = WriteConfig("post.cfg", kPosts, [&](int) { return server.Url("/post"); });
        getConfig = WriteConfig("get.cfg", kGets, [&](int i) { return server.Url("/file/" + std::to_string(i)); });
    }
    // The engine goes first, while its directories still exist. Removal uses the error_code form
    // because an exception leaving a destructor would end the program; a failed removal is
    // ignored.
    ~Setup()
    {
        engine.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Writes a curl config with one url and output pair per transfer, calling url with 0 to count
    // - 1. Every URL needs its own output line, since curl pairs them in order and would send the
    // bodies without one to standard output.
    template<class F> fs::path WriteConfig(const char* name, int count, F url)
    {
        fs::path path = dir / name;
        std::ofstream out(path);
        for (int i = 0; i < count; ++i)
            out << "url = \"" << url(i) << "\"\noutput = \"/dev/null\"\n";
        return path;
    }
};

// Built on the first call and destroyed at program exit. All four benchmarks use the same server
// and engine.
Setup& Shared()
{
    static Setup setup;
    return setup;
}

// Sends every request at once (the client runs eight at a time) and waits for the last completion.
std::size_t RunAll(std::vector<WebRequest>& requests)
{
    for (auto& request : requests)
        request.Send();
    std::size_t received = 0;
    std::size_t done = 0;
    // Counts completions from the front of the list, pumping the engine between checks. If
    // requests 0 and 2 are done but 1 is not, done stops at 1 and passes both once 1 completes, so
    // the loop ends when the slowest request has finished.
    while (done < requests.size()) {
        Shared().engine->Pump();
        while (done < requests.size() && requests[done].IsDone()) {
            // A failed request is reported but still counted as done; otherwise the loop would
            // never end.
            if (requests[done].Result() != engine::web::WebRequestResult::Success)
                std::fprintf(stderr, "request failed: %s\n", requests[done].Error().c_str());
            received += requests[done].TakeData().size();
            ++done;
        }
    }
    return received;
}

// Requests are built anew inside the timed loop, so their construction counts against the engine,
// as process start and config reading count against curl.
void BM_EngineWebPosts(benchmark::State& state)
{
    Setup& setup = Shared();
    for (auto _ : state) {
        std::vector<WebRequest> requests;
        requests.reserve(kPosts);
        for (int i = 0; i < kPosts; ++i) {
            requests.push_back(WebRequest::Post(setup.server.Url("/post"), setup.postBody));
            requests.back().SetRequestHeader("Content-Type", "application/octet-stream");
        }
        benchmark::DoNotOptimize(RunAll(requests));
    }
    state.SetItemsProcessed(state.iterations() * kPosts);
}

void BM_EngineWebGets(benchmark::State& state)
{
    Setup& setup = Shared();
    for (auto _ : state) {
        std::vector<WebRequest> requests;
        requests.reserve(kGets);
        for (int i = 0; i < kGets; ++i)
            requests.push_back(WebRequest::Get(setup.server.Url("/file/" + std::to_string(i))));
        std::size_t bytes = RunAll(requests);
        // A complete run receives 2,000 x 65,536 = 131,072,000 bytes. Failed requests count as
        // done in RunAll, so this total is what turns missing data into a benchmark error.
        if (bytes != kGets * kGetBytes)
            state.SkipWithError("short bodies");
    }
    state.SetItemsProcessed(state.iterations() * kGets);
}

// Runs the command through the shell and waits for it, so the time includes starting the shell and
// curl. With --fail in the command, an HTTP error status also gives a non-zero exit code and marks
// the benchmark as failed.
void RunCurl(benchmark::State& state, const std::string& command)
{
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("curl failed");
    }
}

void BM_CurlCliPosts(benchmark::State& state)
{
    Setup& setup = Shared();
    // The options given here, body and content type included, apply to every URL in the config, so
    // one process sends all 1,000 posts. --data-binary sends the file's bytes unchanged.
    RunCurl(state,
        "curl -s -S --no-progress-meter --fail --parallel --parallel-max 8 -H 'Content-Type: application/octet-stream' --data-binary @'"
            + setup.postBodyFile.string() + "' -K '" + setup.postConfig.string() + "'");
    state.SetItemsProcessed(state.iterations() * kPosts);
}

void BM_CurlCliGets(benchmark::State& state)
{
    Setup& setup = Shared();
    RunCurl(state, "curl -s -S --no-progress-meter --fail --parallel --parallel-max 8 -K '" + setup.getConfig.string() + "'");
    state.SetItemsProcessed(state.iterations() * kGets);
}

// Real time is needed because curl works in a child process, whose CPU time is not charged to the
// benchmark's thread. The reporter prints its figures as milliseconds, so all four registrations
// must keep that unit.
BENCHMARK(BM_CurlCliPosts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EngineWebPosts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlCliGets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EngineWebGets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Prints the ratios after the table, from the same run's figures.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Looks for the name as a part, not as a whole, because the library appends settings such as
    // the iteration count to the registered name.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const double ms = run.GetAdjustedRealTime();
            const std::string name = run.benchmark_name();
            if (name.find("CurlCliPosts") != std::string::npos)
                curlPosts_ = ms;
            else if (name.find("EngineWebPosts") != std::string::npos)
                enginePosts_ = ms;
            else if (name.find("CurlCliGets") != std::string::npos)
                curlGets_ = ms;
            else if (name.find("EngineWebGets") != std::string::npos)
                engineGets_ = ms;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nweb transfers, 8 in parallel; wall-clock ms, ratio = curl command line / engine/web "
                    "(goal >= 1.0x)\n");
        // Times are in milliseconds, so dividing by 1e3 gives seconds for the rate. With 1,000
        // posts, 600 ms for curl and 500 ms for the engine print about 1667/s, 2000/s and 1.20x.
        const auto line = [](const char* what, int count, double curl, double ours) {
            std::printf("%-32s curl %8.1f ms (%6.0f/s)  engine/web %8.1f ms (%6.0f/s)  %5.2fx\n", what, curl,
                count / (curl / 1e3), ours, count / (ours / 1e3), curl / ours);
        };
        line("1,000 POSTs of 1 KiB:", kPosts, curlPosts_, enginePosts_);
        line("2,000 GETs of 64 KiB:", kGets, curlGets_, engineGets_);
    }

private:
    double curlPosts_ = 0, enginePosts_ = 0, curlGets_ = 0, engineGets_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Builds the server, engine and files now, so that the first benchmark to run doesn't pay for
    // them.
    Shared();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
