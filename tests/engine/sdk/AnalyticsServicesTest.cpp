/*
 * Exercises two analytics services, ProductAnalytics and AppAnalytics, against an engine in a
 * temporary folder and a transport that stores posts instead of sending them. Both services keep a
 * record of the calls made to them, and separately hand events to an upload queue, which Uploads()
 * exposes and which is null while sending is not possible. ProductAnalytics gets its transport and
 * address before Init. AppAnalytics needs a dependency check, whose answer arrives in an engine
 * tick, and collection switched on before it has a queue.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FakeEventTransport.h"
#include "engine/core/DeploymentSettings.h"
#include "engine/core/Engine.h"
#include "engine/json/Json.h"
#include "engine/sdk/AppAnalytics.h"
#include "engine/sdk/ProductAnalytics.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace engine::sdk {
namespace {

using testing::Answer;
using testing::FakeEventTransport;
using testing::PostedRequest;

// Has the form that Init accepts, in contrast to "not-a-key" further down.
constexpr const char* kKey = "0123456789abcdef0123456789ABCDEF";

class AnalyticsServicesTest : public ::testing::Test {
protected:
    // Deployment values of the test's own; read by the services when they need them.
    void Settings(const json::Json& values)
    {
        const auto path = dir / "deployment.json";
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // Load reads it.
        std::ofstream(path) << json::WriteCompact(values);
        // A failed ASSERT here returns from this helper only; the calling test carries on.
        ASSERT_TRUE(DeploymentSettings::Load(path));
    }

    gctest::TempDir dir;
    // Members are built in order of declaration, so dir must stay above engine, whose options take
    // its path.
    Engine engine {gctest::TestEngineOptions(dir.Path())};
    // Shared with the fake transport, which the service owns, so the test can still read the posts
    // after giving the transport away.
    std::shared_ptr<std::vector<PostedRequest>> requests = std::make_shared<std::vector<PostedRequest>>();
};

TEST_F(AnalyticsServicesTest, ProductAnalyticsRecordsEveryCallInOrder)
{
    ProductAnalytics& service = ProductAnalytics::Instance();
    EXPECT_EQ(&service, &ProductAnalytics::Instance());
    service.SetServerUrl("");
    service.SetEnableLogging(false);
    ASSERT_TRUE(service.Init(kKey));
    service.SetUserId("U42");
    service.LogEvent("level_start", ParameterMap {{"level", 3}, {"mode", "hard"}});

    const auto& calls = service.Calls();
    // The two setters called before Init are recorded too, which makes Init the third entry and
    // the total five.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].method, "SetServerUrl");
    EXPECT_EQ(calls[1].arguments, (std::vector<std::string> {"false"}));
    EXPECT_EQ(calls[2].method, "Init");
    EXPECT_EQ(calls[3].arguments, (std::vector<std::string> {"U42"}));
    EXPECT_EQ(calls[4].method, "LogEvent");
    EXPECT_EQ(calls[4].parameters, (ParameterMap {{"level", 3}, {"mode", "hard"}}));
    EXPECT_EQ(service.Uploads(), nullptr) << "no address, nothing sent";
}

TEST_F(AnalyticsServicesTest, ProductAnalyticsSendsBatchesWithItsKeyAndNeverLogsIt)
{
    ProductAnalytics& service = ProductAnalytics::Instance();
    // The transport moves into the service; from here on the test sees the traffic through
    // requests.
    service.SetTransport(std::make_unique<FakeEventTransport>(requests));
    service.SetServerUrl("https://ingest.example.test/2/batch");
    gctest::LogRecorder log;
    ASSERT_TRUE(service.Init(kKey));
    service.SetUserId("U42");
    service.SetUserProperty("carrier", "none");
    for (int i = 0; i < 20; ++i)
        service.LogEvent("get_item", ParameterMap {{"index", i}});

    // The twentieth event completes a batch, and the post goes out inside that LogEvent call, with
    // no Tick or Flush.
    ASSERT_EQ(requests->size(), 1u);
    const json::Json body = (*requests)[0].Body();
    EXPECT_EQ(body["api_key"], kKey);
    ASSERT_EQ(body["events"].size(), 20u);
    EXPECT_EQ(body["events"][0]["event_type"], "get_item");
    EXPECT_EQ(body["events"][0]["user_id"], "U42");
    EXPECT_EQ(body["events"][19]["event_properties"]["index"], 19);
    // User properties are set once on the service and travel with the events logged afterwards.
    EXPECT_EQ(body["events"][0]["user_properties"]["carrier"], "none");
    // The recorder was in place before Init, so messages written while the service received its
    // key are searched as well.
    for (const auto& entry : log.entries)
        EXPECT_EQ(entry.condition.find(kKey), std::string::npos);
}

TEST_F(AnalyticsServicesTest, ProductAnalyticsRefusesBadKeysAndUnsafeAddresses)
{
    {
        // A local object instead of Instance(), so each block begins with a service that has seen
        // no calls.
        ProductAnalytics service(engine);
        service.SetTransport(std::make_unique<FakeEventTransport>(requests));
        service.SetServerUrl("https://ingest.example.test/");
        gctest::LogRecorder log;
        EXPECT_FALSE(service.Init("not-a-key"));
        EXPECT_FALSE(service.IsStarted());
        EXPECT_EQ(log.Count(LogType::Error), 1);
    }
    {
        ProductAnalytics service(engine);
        service.SetTransport(std::make_unique<FakeEventTransport>(requests));
        service.SetServerUrl("http://ingest.example.test/");
        gctest::LogRecorder log;
        // A refused address does not make Init fail. The service starts and returns true, but it
        // logs one error and has no upload queue.
        EXPECT_TRUE(service.Init(kKey));
        EXPECT_EQ(service.Uploads(), nullptr) << "the key would cross the network in the clear";
        EXPECT_EQ(log.Count(LogType::Error), 1);
    }
}

// The check's outcome is a setting; its result arrives in a later frame, never inside the call.
TEST_F(AnalyticsServicesTest, DependencyCheckAnswersOnTheNextFrameWithTheConfiguredStatus)
{
    struct Case {
        const char* setting;
        DependencyStatus expected;
    };
    // Text that matches no status becomes UnavailableOther, so a misspelt setting counts as a
    // failed check, not as Available.
    const Case cases[] = {
        {"", DependencyStatus::Available},
        {"Available", DependencyStatus::Available},
        {"UnavailableMissing", DependencyStatus::UnavailableMissing},
        {"no such status", DependencyStatus::UnavailableOther},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Loaded anew for each case, before the service that will read it is built.
        Settings({{"app_analytics_dependency_status", c.setting}});
        AppAnalytics service(engine);
        std::vector<DependencyStatus> results;
        service.CheckAndFixDependenciesAsync([&](DependencyStatus status) { results.push_back(status); });
        EXPECT_TRUE(results.empty());
        engine.Tick(0.1f);
        // Comparing with a one-element vector also proves that the callback ran exactly once.
        EXPECT_EQ(results, std::vector<DependencyStatus> {c.expected});
    }
}

TEST_F(AnalyticsServicesTest, ACheckResultForAServiceThatIsGoneIsDropped)
{
    // Declared outside the block because the callback refers to it and the tick comes after the
    // service has been destroyed.
    bool called = false;
    {
        AppAnalytics service(engine);
        service.CheckAndFixDependenciesAsync([&](DependencyStatus) { called = true; });
    }
    engine.Tick(0.1f);
    EXPECT_FALSE(called);
}

TEST_F(AnalyticsServicesTest, AppAnalyticsSendsOnlyOnceAvailableAndCollecting)
{
    // Plain http is accepted here because the address is the local machine.
    Settings({{"app_analytics_ingestion_url", "http://127.0.0.1:9/events"}});
    AppAnalytics& service = AppAnalytics::Instance();
    service.SetTransport(std::make_unique<FakeEventTransport>(requests));
    service.SetUserId("U42");
    // Logged while there is no upload queue: the call is recorded, as the last line of this test
    // shows, but the event is not sent later.
    service.LogEvent("before", {});
    // An empty callback is allowed; the check still runs and its result still reaches the service.
    service.CheckAndFixDependenciesAsync({});
    engine.Tick(0.1f);
    EXPECT_EQ(service.Uploads(), nullptr) << "collection is still off";
    // The check has already succeeded, so switching collection on meets the last condition and the
    // queue exists as soon as this returns.
    service.SetAnalyticsCollectionEnabled(true);
    ASSERT_NE(service.Uploads(), nullptr);
    service.LogEvent("level_end", {{"score", std::int64_t {7}}, {"ratio", 0.5}, {"mode", std::string("hard")}});
    // Sends the one waiting event now instead of waiting for a full batch or the timer.
    service.Uploads()->Flush();

    ASSERT_EQ(requests->size(), 1u);
    EXPECT_EQ((*requests)[0].url, "http://127.0.0.1:9/events");
    const json::Json events = (*requests)[0].Body()["events"];
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "level_end");
    EXPECT_EQ(events[0]["user_id"], "U42");
    // Parameters keep their types in the JSON: a whole number, a fraction and a string, not three
    // strings.
    EXPECT_EQ(events[0]["params"], (json::Json {{"score", 7}, {"ratio", 0.5}, {"mode", "hard"}}));
    EXPECT_EQ(service.Calls().front().method, "SetUserId");
    EXPECT_EQ(service.Calls()[1].arguments, std::vector<std::string> {"before"});
}

TEST_F(AnalyticsServicesTest, AppAnalyticsStaysQuietWhenTheCheckFails)
{
    Settings({{"app_analytics_ingestion_url", "http://127.0.0.1:9/events"},
        {"app_analytics_dependency_status", "UnavailableUpdating"}});
    AppAnalytics& service = AppAnalytics::Instance();
    service.SetTransport(std::make_unique<FakeEventTransport>(requests));
    service.CheckAndFixDependenciesAsync({});
    engine.Tick(0.1f);
    // Collection is on and an address is set, so the failed check is the one thing left that keeps
    // the queue from being made.
    service.SetAnalyticsCollectionEnabled(true);
    EXPECT_EQ(service.Uploads(), nullptr);
}

} // namespace
} // namespace engine::sdk
