/*
 * Checks that web requests call back when they should and stay silent once disposed, destroyed,
 * unsubscribed or cut off by engine shutdown. Requests go to a local test server or to a listener
 * that does not answer, and completions arrive while the test thread pumps or ticks the engine.
 * Proving silence therefore takes time: the tests keep the engine running for a while and then
 * look at a call counter.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/FireAndForget.h"
#include "engine/async/Task.h"
#include "engine/web/WebClient.h"
#include "tests/engine/web/WebTestSupport.h"
#include "tests/support/SilentListener.h"

namespace engine::web::testing {
namespace {

// Gives replies still on their way real time to arrive and the engine frames in which to deliver
// them. It suits checks that nothing happens, where there is no condition to wait for.
void Pause(Engine& engine, int frames)
{
    for (int i = 0; i < frames; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        engine.Tick(0.02f);
    }
}

class LifetimeTest : public WebTest {
protected:
    LifetimeTest()
    {
        server.Server().Get("/x", [this](const httplib::Request&, httplib::Response& response) {
            ++served;
            response.set_content("x", "text/plain");
        });
    }
    // Atomic because the server runs its handlers on its own threads while the test reads the
    // count.
    std::atomic<int> served {0};
};

TEST_F(LifetimeTest, ADisposedOrForgottenRequestNeverCallsBack)
{
    // The request sits in an optional so that one of the actions can destroy it outright.
    struct Case {
        const char* name;
        // Does something to the request (or its subscription) right after sending it.
        std::function<void(std::optional<WebRequest>&, Connection&)> act;
    };
    const Case cases[] = {
        {"disposed", [](std::optional<WebRequest>& r, Connection&) { r->Dispose(); }},
        {"destroyed", [](std::optional<WebRequest>& r, Connection&) { r.reset(); }},
        {"unsubscribed", [](std::optional<WebRequest>&, Connection& c) { c.Disconnect(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        std::optional<WebRequest> request = WebRequest::Get(server.Url("/x"));
        Connection connection = request->Completed([&] { ++calls; });
        request->Send();
        c.act(request, connection);
        // The count may stay as it is, either because the request was served already or because it
        // was cancelled before reaching the server. The wait below can thus run its full two
        // seconds, and its result is not checked.
        int before = served.load();
        // The reply may well have come by now; its queued completion must still stay silent.
        PumpUntil(
            engine, [&] { return served.load() > before; }, std::chrono::seconds(2));
        Pause(engine, 10);
        EXPECT_EQ(calls, 0);
    }
}

// Callbacks run in the order they were subscribed, and disposal has to take effect between two of
// them, in the middle of one delivery.
TEST_F(LifetimeTest, ACallbackThatDisposesStopsTheOnesAfterIt)
{
    auto request = WebRequest::Get(server.Url("/x"));
    std::vector<std::string> calls;
    auto first = request.Completed([&] {
        calls.push_back("first");
        request.Dispose();
    });
    auto second = request.Completed([&] { calls.push_back("second"); });
    request.Send();
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(calls, std::vector<std::string> {"first"});
}

TEST_F(LifetimeTest, ASubscriptionAfterCompletionRunsFromTheWorkQueue)
{
    auto request = WebRequest::Get(server.Url("/x"));
    request.Send();
    ASSERT_TRUE(Finish(request));
    int calls = 0;
    auto late = request.Completed([&] { ++calls; });
    // Subscribing must not call back on the spot: the caller gets its connection first, and the
    // callback waits for the next pump.
    EXPECT_EQ(calls, 0);
    engine.Pump();
    EXPECT_EQ(calls, 1);
}

TEST_F(LifetimeTest, ADisposedQueuedRequestIsNeverSent)
{
    gctest::SilentListener silent;
    // With a single slot, the unanswered request holds up those behind it until its timeout, which
    // leaves time to dispose the second one while it still waits.
    engine.Service<WebClient>().SetMaxParallel(1);
    auto blocker = WebRequest::Get(silent.Url("/hang"));
    blocker.SetTimeout(1);
    blocker.Send();
    auto queued = WebRequest::Get(server.Url("/x"));
    queued.Send();
    queued.Dispose();
    auto after = WebRequest::Get(server.Url("/x"));
    after.Send();
    ASSERT_TRUE(Finish(after));
    EXPECT_TRUE(blocker.IsDone());
    // The one served request is the last; the disposed one shares its path, so sending it would
    // make this 2.
    EXPECT_EQ(served.load(), 1);
    EXPECT_FALSE(queued.IsDone());
}

// The URL is taken by value because a coroutine keeps its parameters in its own frame, while a
// reference to the caller's temporary would dangle after the first suspension. The two pointers
// must stay valid until the task ends. The result is written last, so once it is filled the text
// is complete too.
Task<void> FetchInto(std::string url, std::string* text, std::string* result)
{
    auto request = WebRequest::Get(std::move(url));
    co_await request;
    *text = std::string(request.Text());
    *result = std::string(request.ResultName());
}

TEST_F(LifetimeTest, ARequestCanBeAwaitedInATask)
{
    std::string text;
    std::string result;
    FireAndForget(FetchInto(server.Url("/x"), &text, &result));
    ASSERT_TRUE(PumpUntil(engine, [&] { return !result.empty(); }));
    EXPECT_EQ(text, "x");
    EXPECT_EQ(result, "Success");
}

// Uses no fixture, because the engine has to be destroyed in the middle of the test while a
// request lives on.
TEST(WebShutdown, AnEngineGoneMidRequestLeavesNothingThatCallsBack)
{
    gctest::TempDir dir("gc_web");
    gctest::SilentListener silent;
    int calls = 0;
    // Declared outside the engine's scope so that it outlives the engine, and empty until there is
    // an engine to create the request with.
    auto survivor = std::make_unique<std::optional<WebRequest>>();
    {
        Engine engine(gctest::TestEngineOptions(dir.Path()));
        *survivor = WebRequest::Get(silent.Url("/never"));
        auto connection = (*survivor)->Completed([&] { ++calls; });
        connection.Release();
        // A request owned by its own callback: only the shutdown can free it.
        auto selfOwned = std::make_shared<std::optional<WebRequest>>(WebRequest::Get(silent.Url("/never")));
        (*selfOwned)->Completed([selfOwned, &calls] { ++calls; }).Release();
        (*selfOwned)->Send();
        (*survivor)->Send();
        // Lets the engine run one frame with both requests sent before it is torn down.
        engine.Tick(0.02f);
    }
    // Shutdown does not count as completion. Asking for the state, disposing and destroying must
    // all still work with the engine gone.
    EXPECT_FALSE((*survivor)->IsDone());
    (*survivor)->Dispose();
    survivor.reset();
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace engine::web::testing
