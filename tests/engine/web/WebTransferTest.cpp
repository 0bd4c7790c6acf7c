/*
 * Drives WebRequest transfers through a real engine against a loopback HTTP server: bodies
 * streamed to disk, a reused buffer, progress read mid-transfer, the parallel limit, redirects and
 * the CA file setting. Routes are registered before the first Send(); after it the test thread
 * ticks the engine through Finish or PumpUntil while handlers run on the server's own threads.
 * What both sides touch is therefore left unchanged during the transfer, atomic, or guarded by
 * Gate's mutex.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/web/WebClient.h"
#include "tests/engine/web/WebTestSupport.h"

namespace engine::web::testing {
namespace {

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A gate the server's handler waits at until the test opens it (bounded, so a failing test ends).
class Gate {
public:
    void Open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(mutex_);
        // The predicate covers spurious wakeups and an Open() that came before the wait. After 20
        // seconds the wait ends just as if the gate had opened, and the handler goes on to write.
        changed_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

TEST_F(WebTest, ABodyStreamedToAFileIsRemovedWhenTheRequestFails)
{
    const std::string payload(100000, 'p');
    server.Server().Get("/bundle", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(payload, "application/octet-stream");
    });
    server.Server().Get("/gone", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("error page", "text/html");
    });
    struct Case {
        const char* name;
        std::string path;
        std::filesystem::path file;
        WebRequestResult result;
        bool fileStays;
    };
    // In the last case the server answers 200, but the folder `no` does not exist, so the failure
    // comes from the local write and is reported as DataProcessingError rather than ProtocolError.
    const Case cases[] = {
        {"success", "/bundle", dir / "bundle.tmp", WebRequestResult::Success, true},
        {"protocol error", "/gone", dir / "gone.tmp", WebRequestResult::ProtocolError, false},
        {"folder missing", "/bundle", dir / "no" / "such.tmp", WebRequestResult::DataProcessingError, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = WebRequest::Get(server.Url(c.path));
        request.SetDownloadFile(c.file);
        request.Send();
        ASSERT_TRUE(Finish(request));
        EXPECT_EQ(request.Result(), c.result) << request.Error();
        EXPECT_EQ(request.Data(), "");
        EXPECT_EQ(std::filesystem::exists(c.file), c.fileStays);
        if (c.fileStays) {
            EXPECT_EQ(ReadFile(c.file), payload);
        }
    }
}

TEST_F(WebTest, AHandedBackBufferIsFilledWithoutReallocating)
{
    const std::string payload(200000, 'b');
    server.Server().Get("/b", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(payload, "application/octet-stream");
    });
    std::string buffer;
    // Capacity for the whole body is there before round 0, so a changed address later means the
    // bytes went into another allocation.
    buffer.reserve(payload.size());
    const char* storage = buffer.data();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto request = WebRequest::Get(server.Url("/b"));
        request.SetBodyBuffer(std::move(buffer));
        request.Send();
        ASSERT_TRUE(Finish(request));
        // Taking the string back closes the circle: the next round moves the same block into a new
        // request.
        buffer = request.TakeData();
        EXPECT_EQ(buffer, payload);
        EXPECT_EQ(buffer.data(), storage);
        EXPECT_EQ(request.Data(), "");
    }
}

TEST_F(WebTest, ProgressIsReadableWhileTheBodyArrives)
{
    constexpr std::size_t kSize = 200000;
    // Shared with the handler, and opened whatever happens, so the server thread never waits on a
    // gate that is gone.
    auto gate = std::make_shared<Gate>();
    // A failed ASSERT_* returns from the test, so it takes a destructor to open the gate on that
    // path; it runs before the fixture's server joins its threads.
    struct OpenAtExit {
        std::shared_ptr<Gate> gate;
        ~OpenAtExit() { gate->Open(); }
    } openAtExit {gate};
    server.Server().Get("/slow", [gate](const httplib::Request&, httplib::Response& response) {
        // httplib calls the provider again with a growing offset until kSize bytes are written:
        // offset 0 sends 100000 bytes at once, offset 100000 waits at the gate and then sends the
        // rest.
        response.set_content_provider(
            kSize, "application/octet-stream", [gate](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                std::string half(kSize / 2, 's');
                if (offset >= kSize / 2)
                    gate->Wait();
                return sink.write(half.data(), half.size());
            });
    });
    auto request = WebRequest::Get(server.Url("/slow"));
    request.Send();
    EXPECT_EQ(request.DownloadProgress(), 0.0f);
    ASSERT_TRUE(PumpUntil(engine, [&] { return request.DownloadedBytes() >= kSize / 2; }));
    EXPECT_FALSE(request.IsDone());
    EXPECT_EQ(request.ExpectedLength(), kSize);
    EXPECT_GT(request.DownloadProgress(), 0.0f);
    EXPECT_LT(request.DownloadProgress(), 1.0f);
    gate->Open();
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request.Data().size(), kSize);
    EXPECT_EQ(request.DownloadProgress(), 1.0f);
}

TEST_F(WebTest, NoMoreThanTheParallelLimitRunAtOnce)
{
    std::atomic<int> running {0};
    std::atomic<int> most {0};
    server.Server().Get("/work", [&](const httplib::Request&, httplib::Response& response) {
        int now = ++running;
        int seen = most.load();
        // Raises `most` to `now` unless another thread has stored as much; a failed exchange
        // reloads `seen`. With now = 3 and seen = 1, a thread storing 2 meanwhile makes the loop
        // retry against 2 and then store 3.
        while (now > seen && !most.compare_exchange_weak(seen, now)) { }
        // Keeps handlers overlapping; if they returned at once, `most` could stay at 1 even with
        // requests in parallel.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        --running;
        response.set_content("done", "text/plain");
    });
    engine.Service<WebClient>().SetMaxParallel(3);
    EXPECT_EQ(engine.Service<WebClient>().MaxParallel(), 3);
    std::vector<WebRequest> requests;
    for (int i = 0; i < 12; ++i) {
        requests.push_back(WebRequest::Get(server.Url("/work")));
        requests.back().Send();
    }
    ASSERT_TRUE(PumpUntil(engine,
        [&] { return std::all_of(requests.begin(), requests.end(), [](const WebRequest& r) { return r.IsDone(); }); }));
    for (const auto& request : requests)
        EXPECT_EQ(request.Text(), "done");
    // The limit is a hard ceiling, but reaching 3 depends on scheduling, so the lower bound asks
    // just for some overlap.
    EXPECT_LE(most.load(), 3);
    EXPECT_GE(most.load(), 2);
}

TEST_F(WebTest, RedirectsAreFollowedOnlyToWebAddresses)
{
    auto secret = dir / "secret.txt";
    std::ofstream(secret) << "local secret";
    server.Server().Get("/moved",
        [&](const httplib::Request&, httplib::Response& response) { response.set_redirect(server.Url("/target")); });
    server.Server().Get("/target", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("X-Last", "target");
        response.set_content("arrived", "text/plain");
    });
    server.Server().Get("/to-file", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("file://" + secret.string());
    });

    auto followed = WebRequest::Get(server.Url("/moved"));
    followed.Send();
    ASSERT_TRUE(Finish(followed));
    EXPECT_EQ(followed.Result(), WebRequestResult::Success);
    EXPECT_EQ(followed.Text(), "arrived");
    EXPECT_EQ(followed.GetResponseHeader("X-Last"), "target");
    // Location came with the first reply; the headers exposed are those of the last one.
    EXPECT_EQ(followed.GetResponseHeader("Location"), std::nullopt);

    auto refused = WebRequest::Get(server.Url("/to-file"));
    refused.Send();
    ASSERT_TRUE(Finish(refused));
    EXPECT_EQ(refused.Result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(refused.Text().find("local secret"), std::string_view::npos);
}

// Not a WebTest, whose engine would exist before the body could set the variable.
TEST(WebClientSettings, ACaFileFromTheSettingsIsTheOneTlsTrusts)
{
    gctest::TempDir dir("gc_web");
    gctest::LocalHttpServer server;
    auto missing = dir / "no-such-ca.pem";
    ::setenv("GC_WEB_CA_FILE", missing.c_str(), 1);
    Engine engine(gctest::TestEngineOptions(dir.Path()));
    auto request = WebRequest::Get("https://127.0.0.1:" + std::to_string(server.Port()) + "/");
    request.Send();
    ASSERT_TRUE(PumpUntil(engine, [&] { return request.IsDone(); }));
    EXPECT_EQ(request.Result(), WebRequestResult::ConnectionError);
    // The server speaks plain HTTP, so the TLS handshake would fail in any case; the missing
    // file's path in the error is what shows that the setting was used.
    EXPECT_NE(request.Error().find(missing.string()), std::string::npos) << request.Error();
}

} // namespace
} // namespace engine::web::testing
