// Batches through real web requests to an HTTP server on 127.0.0.1: what each kind of answer does to
// the queue, and that nothing calls back once the transport is gone.
#include "engine/sdk/WebEventTransport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/json/Json.h"
#include "engine/sdk/EventUploadQueue.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/PollUntil.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace engine::sdk {
namespace {

// Real I/O completes on the worker thread, so the wait polls the engine's work queue, bounded.
bool PumpUntil(Engine& engine, const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20))
{
    return gctest::PollUntil(done, [&engine] { engine.Pump(); }, limit);
}

// The server's handlers run on its own threads while the test body pumps the engine, so the
// recorded bodies and the release flag are guarded by the mutex. A test picks status and reply,
// makes a queue and sends through it.
class WebEventTransportTest : public ::testing::Test {
protected:
    WebEventTransportTest()
    {
        server.Server().Post("/events", [this](const httplib::Request& request, httplib::Response& response) {
            std::unique_lock lock(mutex);
            bodies.push_back(request.body);
            // A request that does not declare JSON gets 415, whatever status the test chose.
            if (request.get_header_value("Content-Type") != "application/json")
                response.status = 415;
            else
                response.status = status;
            response.set_content(reply, "application/json");
        });
        server.Server().Post("/silent", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex);
            // Bounded: the test ends the wait, or it ends by itself.
            released.wait_for(lock, std::chrono::seconds(10), [this] { return release; });
            response.status = 200;
        });
    }
    // Frees a /silent handler that is still waiting, so teardown does not sit out its ten seconds.
    // The queue goes here, while the engine and the server still exist.
    ~WebEventTransportTest() override
    {
        {
            // The flag changes under the mutex, so a handler cannot test it, miss the notify and
            // then sleep on.
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
        queue.reset();
    }

    void MakeQueue(const std::string& url, int timeoutSeconds = 5)
    {
        // With a batch size of 2 the second push completes a batch, and the 60 s interval is
        // longer than the 20 s wait, so the timer does not send in the middle of a test.
        queue = std::make_unique<EventUploadQueue>(
            "TestService", url,
            [](const std::vector<json::Json>& events) {
                return json::WriteCompact(json::Json {{"events", events}});
            },
            std::make_unique<WebEventTransport>(timeoutSeconds),
            EventUploadQueue::Options {.capacity = 100, .batchSize = 2, .flushIntervalSeconds = 60});
    }
    // Pushes two events (one batch) and waits until the request has its answer.
    bool SendOneBatch()
    {
        queue->Push(json::Json {{"n", 1}});
        queue->Push(json::Json {{"n", 2}});
        // Relies on the second push putting the batch in flight at once; otherwise this condition
        // would already hold before anything was sent.
        return PumpUntil(engine, [this] { return !queue->InFlight(); });
    }
    std::size_t Received()
    {
        std::lock_guard lock(mutex);
        return bodies.size();
    }

    gctest::TempDir dir;
    gctest::LocalHttpServer server;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    int status = 200;
    std::string reply = R"({"code":0})";
    std::vector<std::string> bodies;
    // Built from the directory's path, so it must be declared after dir. The queue comes last and
    // is therefore destroyed before the engine.
    Engine engine {gctest::TestEngineOptions(dir.Path())};
    std::unique_ptr<EventUploadQueue> queue;
};

TEST_F(WebEventTransportTest, AnswersOfTheServerDecideTheBatch)
{
    struct Case {
        const char* name;
        int status;
        std::string reply;
        std::size_t pendingAfter;
    };
    // Any body passes with a 200, even one of 4 * 1024 * 1024 bytes. A 500 keeps both events for
    // another try, while a 400 drops them.
    const Case cases[] = {
        {"accepted", 200, R"({"code":0})", 0},
        {"accepted with a reply that is not JSON", 200, "<html>ok</html>", 0},
        {"accepted with invalid UTF-8", 200, std::string("\xff\xfe\xc3", 3), 0},
        {"accepted with a reply of several megabytes", 200, std::string(4 * 1024 * 1024, 'x'), 0},
        {"server error", 500, R"({"code":0})", 2},
        {"refused as bad", 400, "{}", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        status = c.status;
        reply = c.reply;
        // A new queue for each case, so the two events kept by the 500 row do not count towards
        // the next one.
        MakeQueue(server.Url("/events"));
        ASSERT_TRUE(SendOneBatch());
        EXPECT_EQ(queue->Pending(), c.pendingAfter);
    }
    std::lock_guard lock(mutex);
    ASSERT_FALSE(bodies.empty());
    // The bodies pile up over all cases, and the front one is the first case's request. Comparing
    // parsed values leaves formatting out of the check.
    EXPECT_EQ(json::Parse(bodies.front()), json::Parse(R"({"events":[{"n":1},{"n":2}]})"));
}

TEST_F(WebEventTransportTest, AKeptBatchGoesAgainAndIsRemovedOnceAccepted)
{
    status = 503;
    MakeQueue(server.Url("/events"));
    ASSERT_TRUE(SendOneBatch());
    EXPECT_EQ(queue->Pending(), 2u);
    status = 200;
    // The kept batch needs an explicit flush here, because the interval is a minute away.
    queue->Flush();
    ASSERT_TRUE(PumpUntil(engine, [this] { return !queue->InFlight(); }));
    EXPECT_EQ(queue->Pending(), 0u);
    std::lock_guard lock(mutex);
    ASSERT_EQ(bodies.size(), 2u);
    // The second attempt must carry the same bytes as the first, in the same order of events.
    EXPECT_EQ(bodies[0], bodies[1]);
}

// An accepted batch with a full one waiting sends the next from inside its own completion.
TEST_F(WebEventTransportTest, BatchesFollowOneAnotherFromTheCompletion)
{
    MakeQueue(server.Url("/events"));
    for (int n = 0; n < 7; ++n)
        queue->Push(json::Json {{"n", n}});
    // Seven events make three batches of two, and the single event left over is too few to fill
    // another, so it stays pending.
    ASSERT_TRUE(PumpUntil(engine, [this] { return queue->Pending() == 1 && !queue->InFlight(); }));
    EXPECT_EQ(Received(), 3u);
    EXPECT_EQ(queue->SentCount(), 6u);
}

TEST_F(WebEventTransportTest, RefusedConnectionKeepsTheBatch)
{
    std::string closedUrl;
    {
        // This server exists just to obtain a port; it is gone at the end of the block, so the
        // later connection finds no listener.
        gctest::LocalHttpServer gone;
        closedUrl = gone.Url("/events");
    }
    MakeQueue(closedUrl);
    ASSERT_TRUE(SendOneBatch());
    EXPECT_EQ(queue->Pending(), 2u);
}

TEST_F(WebEventTransportTest, ServerThatNeverAnswersTimesOutAndKeepsTheBatch)
{
    // The one second timeout is shorter than the handler's ten second wait, so the client gives up
    // first.
    MakeQueue(server.Url("/silent"), 1);
    ASSERT_TRUE(SendOneBatch());
    EXPECT_EQ(queue->Pending(), 2u);
}

TEST_F(WebEventTransportTest, ATransportDestroyedMidRequestNeverCallsBack)
{
    bool called = false;
    {
        WebEventTransport transport(5);
        transport.PostJson(server.Url("/silent"), "{}", [&](const EventPostResult&) { called = true; });
        // The condition is never true and the limit is zero, so this does not wait for an answer.
        // The transport then leaves scope with its request unanswered.
        PumpUntil(
            engine, [] { return false; }, std::chrono::seconds(0));
    }
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    // At least 100 ms of pumping after the release gives a late answer time to reach the callback
    // if it were still connected.
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        engine.Pump();
    }
    EXPECT_FALSE(called);
}

} // namespace
} // namespace engine::sdk
