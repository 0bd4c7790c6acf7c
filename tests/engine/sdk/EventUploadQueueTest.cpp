/*
 * Checks how EventUploadQueue gathers events into batches, posts them and reacts to the answers.
 * Push stores an event and posts once a batch is full, Flush or a timer driven by engine ticks
 * posts a smaller one, and a single request is outstanding at a time. The fake transport stores
 * each post, and a test answers it by calling its done callback, which settles the batch and may
 * start the next post. The constructor's option checks and the address rule are covered at the
 * end.
 */
#include "engine/sdk/EventUploadQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeEventTransport.h"
#include "engine/core/Engine.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace engine::sdk {
namespace {

using testing::Answer;
using testing::FakeEventTransport;
using testing::PostedRequest;
using Kind = EventPostResult::Kind;

// The number identifies the event, so a request's contents and order can be compared as a list of
// integers.
json::Json Event(int n) { return json::Json {{"n", n}}; }

// The numbers of the events one request carried, in order.
std::vector<int> Numbers(const PostedRequest& request)
{
    std::vector<int> out;
    const json::Json body = request.Body();
    for (const auto& event : body.at("events"))
        out.push_back(event["n"].get<int>());
    return out;
}

class EventUploadQueueTest : public ::testing::Test {
protected:
    // Capacity and batch size vary by test, while the flush interval stays at ten seconds, which
    // the timer test counts on. The queue owns its transport, and its posts land in the fixture's
    // requests.
    std::unique_ptr<EventUploadQueue> MakeQueue(std::size_t capacity, std::size_t batchSize)
    {
        return std::make_unique<EventUploadQueue>(
            "TestService", "https://ingest.example.test/batch",
            [](const std::vector<json::Json>& events) {
                return json::WriteCompact(json::Json {{"events", events}});
            },
            std::make_unique<FakeEventTransport>(requests),
            EventUploadQueue::Options {.capacity = capacity, .batchSize = batchSize, .flushIntervalSeconds = 10});
    }

    gctest::TempDir dir;
    Engine engine {gctest::TestEngineOptions(dir.Path())};
    std::shared_ptr<std::vector<PostedRequest>> requests = std::make_shared<std::vector<PostedRequest>>();
};

TEST_F(EventUploadQueueTest, SendsFullBatchesOneAtATime)
{
    auto queue = MakeQueue(100, 3);
    queue->Push(Event(1));
    queue->Push(Event(2));
    EXPECT_TRUE(requests->empty());
    queue->Push(Event(3));
    ASSERT_EQ(requests->size(), 1u);
    EXPECT_EQ((*requests)[0].url, "https://ingest.example.test/batch");
    EXPECT_EQ(Numbers((*requests)[0]), (std::vector<int> {1, 2, 3}));

    for (int n = 4; n <= 7; ++n)
        queue->Push(Event(n));
    // Event 6 completed a second batch, but the first post has not been answered yet.
    EXPECT_EQ(requests->size(), 1u) << "a second batch waits for the first";

    (*requests)[0].done(Answer(Kind::Success, 200));
    // The answer itself triggers the next post, with no Tick or Push in between.
    ASSERT_EQ(requests->size(), 2u);
    EXPECT_EQ(Numbers((*requests)[1]), (std::vector<int> {4, 5, 6}));
    EXPECT_EQ(queue->SentCount(), 3u);
    // Events in flight still count as pending: 4, 5 and 6 are on their way and 7 is waiting.
    EXPECT_EQ(queue->Pending(), 4u);
}

// What happens to a batch after each kind of answer, and whether the next try carries it again.
TEST_F(EventUploadQueueTest, AnswersDecideWhetherABatchIsKept)
{
    struct Case {
        const char* name;
        Kind kind;
        long code;
        bool kept;
    };
    // A batch is kept when another try may succeed: no connection, a 500, or a reply that could
    // not be read. A 400 or 403 would be answered the same way again, so that batch is dropped.
    const Case cases[] = {
        {"accepted", Kind::Success, 200, false},
        {"accepted without content", Kind::Success, 204, false},
        {"refused connection", Kind::ConnectionError, 0, true},
        {"timed out", Kind::ConnectionError, 0, true},
        {"server error", Kind::ProtocolError, 500, true},
        {"unreadable reply", Kind::DataProcessingError, 200, true},
        {"bad request", Kind::ProtocolError, 400, false},
        {"unknown key", Kind::ProtocolError, 403, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The vector is shared by the cases, so it is emptied to make index 0 this case's first
        // post.
        requests->clear();
        auto queue = MakeQueue(100, 2);
        queue->Push(Event(1));
        queue->Push(Event(2));
        // The third event tells the outcomes apart. A kept batch leaves three pending and the next
        // post carries 1 and 2; otherwise one is left and the next post carries 3.
        queue->Push(Event(3));
        ASSERT_EQ(requests->size(), 1u);
        gctest::LogRecorder log;
        (*requests)[0].done(Answer(c.kind, c.code));
        // A failed batch is not posted again straight away; the queue stays idle until the Flush
        // below.
        EXPECT_FALSE(queue->InFlight());
        EXPECT_EQ(queue->Pending(), c.kept ? 3u : 1u);
        // The condition reads as (kept or code at least 400), so the two accepted cases log
        // nothing and the others log one warning.
        EXPECT_EQ(log.Count(LogType::Warning), c.kept || c.code >= 400 ? 1 : 0);
        queue->Flush();
        ASSERT_EQ(requests->size(), 2u);
        EXPECT_EQ(Numbers((*requests)[1]), c.kept ? (std::vector<int> {1, 2}) : (std::vector<int> {3}));
    }
}

TEST_F(EventUploadQueueTest, FullQueueDropsNewEventsWithOneWarning)
{
    auto queue = MakeQueue(4, 2);
    gctest::LogRecorder log;
    for (int n = 1; n <= 7; ++n)
        queue->Push(Event(n));
    // Events 1 and 2 are in flight but still take up room. With 3 and 4 the capacity of four is
    // used up, so 5, 6 and 7 are dropped, with one warning for the three of them.
    EXPECT_EQ(queue->Pending(), 4u);
    EXPECT_EQ(queue->DroppedCount(), 3u);
    EXPECT_EQ(log.Count(LogType::Warning), 1);

    (*requests)[0].done(Answer(Kind::Success, 200));
    ASSERT_EQ(requests->size(), 2u);
    // The events already waiting keep their order; a full queue gives up the newest, not the
    // oldest.
    EXPECT_EQ(Numbers((*requests)[1]), (std::vector<int> {3, 4}));
}

TEST_F(EventUploadQueueTest, TimerSendsAPartialBatch)
{
    // A batch size of 50 is out of reach for one event, so the timer is what sends it.
    auto queue = MakeQueue(100, 50);
    queue->Push(Event(1));
    // 39 ticks of 0.25 make 9.75 seconds, just short of the ten second interval, and the fortieth
    // reaches it. A quarter is exact in binary, so the sum has no rounding error.
    for (int i = 0; i < 39; ++i)
        engine.Tick(0.25f);
    EXPECT_TRUE(requests->empty());
    engine.Tick(0.25f);
    ASSERT_EQ(requests->size(), 1u);
    EXPECT_EQ(Numbers((*requests)[0]), (std::vector<int> {1}));
}

TEST_F(EventUploadQueueTest, RefusesUnusableOptions)
{
    auto body = [](const std::vector<json::Json>&) { return std::string(); };
    auto make = [&](std::unique_ptr<IEventTransport> transport, EventUploadQueue::Options options) {
        // Returned as a temporary, so the queue is built in place and need not be copyable or
        // movable.
        return EventUploadQueue("S", "https://a.test/", body, std::move(transport), options);
    };
    EXPECT_THROW(make(nullptr, {}), std::invalid_argument);
    EXPECT_THROW(
        make(std::make_unique<FakeEventTransport>(requests), {.capacity = 10, .batchSize = 0}), std::invalid_argument);
    // A batch larger than the capacity could never fill up.
    EXPECT_THROW(
        make(std::make_unique<FakeEventTransport>(requests), {.capacity = 1, .batchSize = 2}), std::invalid_argument);
    EXPECT_THROW(make(std::make_unique<FakeEventTransport>(requests),
                     {.capacity = 10, .batchSize = 2, .flushIntervalSeconds = 0}),
        std::invalid_argument);
}

TEST(EventUploadQueueUrlTest, OnlySecureOrLocalAddressesCarryEvents)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    // Plain http passes for a local host alone, and the whole host must match:
    // 127.0.0.1.example.test merely begins like a local address. A user name and password in front
    // of the host are refused even for a local one, and so is https with no host.
    const Case cases[] = {
        {"https://ingest.example.test/batch", true},
        {"https://ingest.example.test:8443", true},
        {"http://127.0.0.1:8080/batch", true},
        {"http://localhost/batch", true},
        {"http://[::1]:9000/", true},
        {"http://ingest.example.test/batch", false},
        {"http://127.0.0.1.example.test/", false},
        {"http://user:pw@127.0.0.1/", false},
        {"https://", false},
        {"ftp://ingest.example.test/", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(EventUploadQueue::IsAllowedUrl(c.url), c.allowed);
    }
}

} // namespace
} // namespace engine::sdk
