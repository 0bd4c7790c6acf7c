/*
 * Drives an AnalyticsManager frame by frame and checks what it hands to the product-analytics and
 * app-analytics services, what it logs and whether it makes the event log file. A test starts the
 * manager through the fixture, either with the dependency check already answered or with the
 * answer still pending. While it is pending, ordinary events are held, and a timer later sends
 * them to both services. The assertions read the services' recorded calls and the log, so they
 * depend on how many frames have been ticked before them. A game_open routine runs beside this on
 * game time when a user ID is set, which is why some tests filter that event out.
 */
#include "ScriptsGameCore/Platform/AnalyticsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AnalyticsTestSupport.h"
#include "engine/core/CultureInfo.h"
#include "engine/core/GameObject.h"

namespace GameCore::test {
namespace {

using engine::LogType;
using engine::Value;
using engine::sdk::AppAnalytics;
using engine::sdk::AppAnalyticsParameter;
using engine::sdk::ParameterMap;
using engine::sdk::ProductAnalytics;
using Strings = std::vector<std::string>;

// Takes the list by value, so the caller's copy stays as it was, and removes each occurrence while
// keeping the order of the rest. For example {"game_open", "level_start"} without "game_open"
// gives {"level_start"}.
Strings Without(Strings names, const std::string& dropped)
{
    names.erase(std::remove(names.begin(), names.end(), dropped), names.end());
    return names;
}

// Lists the whole call sequence, setup calls included, where the fixture's EventNames keeps
// LogEvent calls alone. The parameter is generic because the two services record different call
// types.
std::vector<std::string> Methods(const auto& calls)
{
    std::vector<std::string> out;
    for (const auto& call : calls)
        out.push_back(call.method);
    return out;
}

TEST_F(AnalyticsTest, StartsBothServicesWithTheDeviceInformation)
{
    // The manager starts without a frame, so the state before the dependency check answers can be
    // examined first.
    AnalyticsManager& manager = StartManager(WithUser("U42"), false);
    EXPECT_TRUE(AnalyticsManager::IsInstanceReady());
    EXPECT_EQ(manager.GetGameObject()->GetName(), "AnalyticsManager");
    EXPECT_TRUE(log.Contains(LogType::Log, "AnalyticsManager Init"));

    const auto& product = ProductAnalytics::Instance().Calls();
    EXPECT_EQ(Methods(product),
        (Strings {
            "SetServerUrl", "SetEnableLogging", "SetTrackingSessionEvents", "Init", "SetUserId", "SetUserProperties"}));
    // Indexes follow the list above: 1 is SetEnableLogging, 2 SetTrackingSessionEvents, 3 Init, 4
    // SetUserId and 5 SetUserProperties. A new setup call in the manager shifts them.
    EXPECT_EQ(product[1].arguments, Strings {"false"});
    EXPECT_EQ(product[2].arguments, Strings {"true"});
    EXPECT_EQ(product[3].arguments, Strings {kApiKey});
    EXPECT_EQ(product[4].arguments, Strings {"U42"});
    ASSERT_EQ(product[5].parameters.size(), 4u);
    EXPECT_EQ(product[5].parameters.Find("app_version")->AsString(), "1.3.0");
    EXPECT_EQ(product[5].parameters.Find("device_name")->AsString(), "Test Machine");

    // Product analytics is fully set up at this point, but the app service has only been asked for
    // its check. The user ID counts as set once the next frame has delivered the answer.
    EXPECT_EQ(Methods(AppAnalytics::Instance().Calls()), Strings {"CheckAndFixDependenciesAsync"});
    EXPECT_FALSE(manager.IsUserIdSet());
    Tick();
    const auto& app = AppAnalytics::Instance().Calls();
    EXPECT_EQ(Methods(app),
        (Strings {"CheckAndFixDependenciesAsync", "SetAnalyticsCollectionEnabled", "SetUserProperty", "SetUserProperty",
            "SetUserProperty", "SetUserProperty", "SetUserId", "SetSessionTimeoutDuration"}));
    // In this list 2 to 5 are the four user properties, 6 is the user ID and 7 the session
    // timeout.
    EXPECT_EQ(app[2].arguments, (Strings {"app_version", "1.3.0"}));
    EXPECT_EQ(app[6].arguments, Strings {"U42"});
    EXPECT_EQ(app[7].arguments, Strings {"1800000"});
    EXPECT_TRUE(manager.IsUserIdSet());
    EXPECT_FALSE(manager.IsTestFlight());
    EXPECT_TRUE(log.Contains(LogType::Log, "Short UID: U42"));
}

// With no "shortUID" preference both services receive the device ID instead. That fallback does
// not count as a set user ID, so IsUserIdSet stays false and game_open is skipped.
TEST_F(AnalyticsTest, WithoutShortUserIdTheDeviceIdIsTheUserId)
{
    // Must come before StartManager, because StartEngine installs the settings; it does not set
    // this key itself, so the value reaches the manager.
    settings.Set("device_beta_install", "true");
    AnalyticsManager& manager = StartManager();
    EXPECT_EQ(ProductAnalytics::Instance().Calls()[4].arguments, Strings {"device-0001"});
    EXPECT_EQ(AppAnalytics::Instance().Calls()[6].arguments, Strings {"device-0001"});
    EXPECT_TRUE(log.Contains(LogType::Log, "Device ID: device-0001"));
    EXPECT_FALSE(manager.IsUserIdSet());
    EXPECT_TRUE(manager.IsTestFlight());
    EXPECT_TRUE(log.Contains(LogType::Log, "Is TestFlight: True"));
    EXPECT_TRUE(log.Contains(LogType::Log, "User ID is not set, skip game_open event."));
}

TEST_F(AnalyticsTest, EventsBeforeTheAppServiceIsReadyAreHeldAndFlushedInOrder)
{
    AnalyticsManager& manager = StartManager(WithUser("U42"), false);
    manager.LogEvent(LogEventName::level_start, {{"level", 1}});
    manager.LogEvent("level_end", {{"level", 1}});
    EXPECT_TRUE(AppEvents().empty());
    // Product analytics has been initialised already, yet its copy waits too: a held event goes to
    // both services at the flush.
    EXPECT_TRUE(ProductEvents().empty());
    EXPECT_EQ(StoredEvents(), (Strings {"level_start", "level_end"}));

    Tick(); // the service becomes ready; the held events wait for the timer
    EXPECT_TRUE(AppEvents().empty());
    // 59.5 seconds are 238 frames of 0.25, two short of the flush. The next half second completes
    // the 60 seconds, counted from the frame that made the service ready.
    TickSeconds(59.5f);
    EXPECT_TRUE(Without(AppEvents(), "game_open").empty());
    TickSeconds(0.5f);
    // game_open went out meanwhile, once the service was ready.
    EXPECT_EQ(Without(AppEvents(), "game_open"), (Strings {"level_start", "level_end"}));
    EXPECT_EQ(Without(ProductEvents(), "game_open"), (Strings {"level_start", "level_end"}));
    // Recorded once, when logged, not again at the flush.
    EXPECT_EQ(Without(StoredEvents(), "game_open"), (Strings {"level_start", "level_end"}));

    // Once the service is ready and the queue flushed, an event goes to both services within the
    // call, with no frame in between.
    manager.LogEvent("get_item", {{"id", 7}});
    EXPECT_EQ(AppEvents().back(), "get_item");
    EXPECT_EQ(ProductEvents().back(), "get_item");
}

// A held event keeps the shared pointer and not a copy of the map. Level is 1 when logged and 2
// when flushed, and the service gets 2, so a caller that reuses its map also changes events still
// waiting.
TEST_F(AnalyticsTest, AHeldEventSharesTheCallersParameters)
{
    AnalyticsManager& manager = StartManager({}, false);
    auto parameters = std::make_shared<ParameterMap>(ParameterMap {{"level", 1}});
    manager.LogEvent("level_start", parameters);
    parameters->Set("level", 2);
    // One frame delivers the check and 60 seconds reach the flush. No user is set, so no game_open
    // follows and the last product event is the held one.
    Tick();
    TickSeconds(60);
    ASSERT_NE(LastProductEvent(), nullptr);
    EXPECT_EQ(LastProductEvent()->parameters.Find("level")->AsInt(), 2);
}

TEST_F(AnalyticsTest, GameviewShowGoesOncePerRun)
{
    AnalyticsManager& manager = StartManager(WithUser("U42"));
    manager.LogEvent(LogEventName::gameview_show);
    // Comparing the log size before and after catches any message from the repeated call, whatever
    // its text. No time passes here, so game_open cannot add entries or events.
    const std::size_t entries = log.entries.size();
    manager.LogEvent(LogEventName::gameview_show);
    EXPECT_EQ(log.entries.size(), entries) << "the second call logs nothing";
    EXPECT_EQ(AppEvents(), Strings {"gameview_show"});
    EXPECT_EQ(StoredEvents(), Strings {"gameview_show"});
}

// This event skips the queue: product analytics has it before the first frame, while the app
// service is still unchecked. The later minute covers a full flush period, which would expose a
// copy held for the app service.
TEST_F(AnalyticsTest, UserRegistGoesToProductAnalyticsOnlyAndAtOnce)
{
    AnalyticsManager& manager = StartManager({}, false);
    manager.LogEvent(LogEventName::user_regist, {{"regist_time", "1734500000"}});
    EXPECT_EQ(ProductEvents(), Strings {"user_regist"});
    Tick();
    TickSeconds(60);
    EXPECT_TRUE(AppEvents().empty()) << "never held for the app-analytics service";
}

TEST_F(AnalyticsTest, ParametersAreConvertedForTheAppService)
{
    AnalyticsManager& manager = StartManager();
    manager.LogEvent("mixed",
        {{"a", "x"}, {"b", true}, {"c", 5}, {"d", std::int64_t {1} << 40}, {"e", 0.5f}, {"f", 2.25},
            {"g", Value::FromAny(std::vector<int> {1})}});
    const auto* app = LastAppEvent();
    ASSERT_NE(app, nullptr);
    const std::vector<AppAnalyticsParameter> expected {
        {"a", std::string("x")}, {"c", std::int64_t {5}}, {"d", std::int64_t {1} << 40}, {"e", 0.5}, {"f", 2.25}};
    EXPECT_EQ(app->parameters, expected);
    EXPECT_TRUE(log.Contains(LogType::Warning, "Unsupported parameter type: bool"));
    // Two warnings: one for the bool "b", one for the vector "g".
    EXPECT_EQ(CountStartingWith("Unsupported parameter type: "), 2);
    ASSERT_NE(LastProductEvent(), nullptr);
    EXPECT_EQ(LastProductEvent()->parameters.size(), 7u) << "product analytics gets the map unchanged";
    EXPECT_TRUE(LastProductEvent()->parameters.Find("b")->AsBool());
}

// A null value makes the whole event fail, including its valid parameter "a". Neither service
// receives anything, no stored line appears and the usual "LogEvent: " line is missing; the one
// trace left is a single error entry.
TEST_F(AnalyticsTest, ANullValueCostsTheEventItsSendingAndItsRecord)
{
    AnalyticsManager& manager = StartManager(WithUser("U42"));
    manager.LogEvent("broken", {{"a", "x"}, {"b", nullptr}});
    EXPECT_TRUE(AppEvents().empty());
    EXPECT_TRUE(ProductEvents().empty());
    EXPECT_TRUE(StoredEvents().empty());
    EXPECT_EQ(CountStartingWith("Error logging event broken: "), 1);
    EXPECT_EQ(CountStartingWith("LogEvent: "), 0);
}

// A held event that cannot be sent used to stop the flush and come back at every later one.
TEST_F(AnalyticsTest, AHeldEventThatCannotBeSentDoesNotHoldBackTheRest)
{
    AnalyticsManager& manager = StartManager({}, false);
    manager.LogEvent("first");
    manager.LogEvent("broken", {{"b", nullptr}});
    manager.LogEvent("last");
    Tick();
    // One flush takes all three events: "first" and "last" go out, and "broken" logs its error and
    // leaves the queue.
    TickSeconds(60);
    EXPECT_EQ(AppEvents(), (Strings {"first", "last"}));
    EXPECT_EQ(ProductEvents(), (Strings {"first", "last"}));
    EXPECT_EQ(CountStartingWith("Error logging event broken: "), 1);
    // A second full period: had the failed event stayed queued, another attempt would raise the
    // count to 2.
    TickSeconds(60);
    EXPECT_EQ(CountStartingWith("Error logging event broken: "), 1);
}

TEST_F(AnalyticsTest, LoadingStepsCarryTheirNameElapsedTimeAndExtra)
{
    AnalyticsManager& manager = StartManager();
    manager.TimeStart();
    manager.SendLoadingLogEvent(GameLoadingStep::awake_init);
    ASSERT_NE(LastProductEvent(), nullptr);
    // Refers into the service's recorded calls, so it is used up before the next event is sent; a
    // growing vector may move its elements.
    const ParameterMap& plain = LastProductEvent()->parameters;
    EXPECT_EQ(LastProductEvent()->arguments, Strings {"game_loading"});
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain.Find("step_name")->AsString(), "awake_init");
    EXPECT_GE(plain.Find("elapsed_time")->AsInt64(), 0);
    EXPECT_EQ(plain.Find("elapsed_time")->AsInt64(), manager.GetElapsedTimeInSeconds());

    struct Case {
        GameLoadingStep step;
        std::optional<std::string> extra;
        const char* name;
        std::size_t count;
    };
    // The count includes step_name and elapsed_time. A non-empty extra makes it 3; an empty string
    // is treated like no extra and leaves 2.
    const Case cases[] = {
        {GameLoadingStep::check_force_update, "True", "check_force_update", 3},
        {GameLoadingStep::download_bundles, "", "download_bundles", 2},
        {GameLoadingStep::reload_catalog, "Succeeded", "reload_catalog", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.SendLoadingLogEvent(c.step, c.extra);
        const ParameterMap& sent = LastProductEvent()->parameters;
        EXPECT_EQ(sent.Find("step_name")->AsString(), c.name);
        EXPECT_EQ(sent.size(), c.count);
        const auto& app = LastAppEvent()->parameters;
        // Guards the index below: elapsed_time is the second parameter, after step_name.
        ASSERT_GE(app.size(), 2u);
        EXPECT_TRUE(std::holds_alternative<std::int64_t>(app[1].value)) << "elapsed_time as a 64-bit integer";
    }
}

// Both events read the preferences when they are sent, so values changed after the manager's start
// show up in the next event. A missing language is reported as "unset" and a missing view counter
// as 0.
TEST_F(AnalyticsTest, LanguageAndViewCounterEvents)
{
    AnalyticsManager& manager = StartManager();
    manager.SendLanguageEvent();
    // Checked before the second SendLanguageEvent, since the reference points into the list that
    // call appends to.
    const ParameterMap& unset = LastProductEvent()->parameters;
    EXPECT_EQ(LastProductEvent()->arguments, Strings {"user_language"});
    EXPECT_EQ(unset.Find("system_culture")->AsString(), engine::CultureInfo::CurrentCultureName());
    EXPECT_EQ(unset.Find("game_language")->AsString(), "unset");
    EXPECT_TRUE(log.Contains(LogType::Log, "Current culture: " + engine::CultureInfo::CurrentCultureName()));

    engine::PlayerPrefs::SetString("language", "fr");
    engine::PlayerPrefs::SetInt("open_store", 3);
    engine::PlayerPrefs::SetInt("personal_profile", 1);
    manager.SendLanguageEvent();
    EXPECT_EQ(LastProductEvent()->parameters.Find("game_language")->AsString(), "fr");
    manager.SendLevelViewLogEvent();
    EXPECT_EQ(LastProductEvent()->parameters,
        (ParameterMap {{"store", 3}, {"backpack", 0}, {"storybook", 0}, {"personal_profile", 1}}));
}

// The routine sends game_open one second after a start or resume and again ten seconds later, with
// the seconds as text in its first parameter. A pause cancels it, and a resume begins the wait
// anew.
TEST_F(AnalyticsTest, GameOpenFollowsStartPauseAndResumeOnGameTime)
{
    StartManager(WithUser("U42"));
    // Half a second is short of the one-second wait, so the pause arrives while the first
    // game_open is still pending.
    TickSeconds(0.5f);
    engine->SetPaused(true);
    EXPECT_EQ(AppEvents(), Strings {"game_background"});
    TickSeconds(20);
    EXPECT_EQ(AppEvents(), Strings {"game_background"}) << "no game_open after a pause in the first second";
    EXPECT_TRUE(log.Contains(LogType::Log, "Game open event was cancelled"));

    engine->SetPaused(false);
    // Three frames make 0.75 seconds and the fourth completes the second. The half second run
    // before the pause is not carried over, or the event would already be out here.
    TickSeconds(0.75f);
    EXPECT_EQ(AppEvents().size(), 1u);
    TickSeconds(0.25f);
    EXPECT_EQ(AppEvents(), (Strings {"game_background", "game_open"}));
    EXPECT_EQ(std::get<std::string>(LastAppEvent()->parameters.at(0).value), "1");
    // Counted from the first game_open: 9.75 seconds are not enough and 10 are, so the second one
    // comes 11 seconds after the resume.
    TickSeconds(9.75f);
    EXPECT_EQ(AppEvents().size(), 2u);
    TickSeconds(0.25f);
    EXPECT_EQ(AppEvents().size(), 3u);
    EXPECT_EQ(std::get<std::string>(LastAppEvent()->parameters.at(0).value), "10");
}

// The wait follows scaled time, so frames at scale 0 bring it no nearer however many run. At scale
// 0.5 the 1.75 seconds count as 0.875, and the next frame adds 0.125 to reach exactly 1.
TEST_F(AnalyticsTest, GameOpenWaitsForGameTimeToRun)
{
    StartManager(WithUser("U42"));
    engine->SetTimeScale(0);
    TickSeconds(30);
    EXPECT_TRUE(AppEvents().empty());
    engine->SetTimeScale(0.5f);
    TickSeconds(1.75f);
    EXPECT_TRUE(AppEvents().empty());
    TickSeconds(0.25f);
    EXPECT_EQ(AppEvents(), Strings {"game_open"});
}

// A registration time that cannot be parsed becomes 0 for the manager's own use, and 0 counts as
// missing, so no event log file is made. The services still receive the text as given, "abc", both
// as a user property and in user_regist.
TEST_F(AnalyticsTest, UserPropertiesWithARegistrationTimeThatIsNoNumber)
{
    AnalyticsManager& manager = StartManager(WithUser("U42"));
    manager.UpdateUserProperty("U42", true, "abc", false);
    EXPECT_TRUE(log.Contains(
        LogType::Warning, "UpdateUserProperty: invalid registTime value 'abc', defaulting _registTime to 0."));
    EXPECT_TRUE(log.Contains(LogType::Warning,
        "CreateCustomEventDataFile: missing required user information (shortUID, registTime, or sessionId)."));
    EXPECT_FALSE(std::filesystem::exists(EventLogFile()));

    const auto& app = AppAnalytics::Instance().Calls();
    // Searches all recorded calls by their arguments, so the check does not depend on how many
    // setup calls came before.
    const auto has = [&](const Strings& arguments) {
        return std::any_of(app.begin(), app.end(), [&](const auto& c) { return c.arguments == arguments; });
    };
    EXPECT_TRUE(has({"test_account", "true"}));
    EXPECT_TRUE(has({"regist_time", "abc"}));
    EXPECT_EQ(ProductEvents(), Strings {"user_regist"});
    EXPECT_EQ(LastProductEvent()->parameters.Find("regist_time")->AsString(), "abc");
    EXPECT_TRUE(manager.IsUserIdSet());
}

TEST_F(AnalyticsTest, UserPropertiesMakeTheEventLogAndStartGameOpen)
{
    AnalyticsManager& manager = StartManager(WithUser("U42"));
    // Pausing and resuming leaves a game_open routine waiting, so UpdateUserProperty meets one in
    // progress when it starts its own.
    engine->SetPaused(true);
    engine->SetPaused(false);
    manager.UpdateUserProperty("U42", false, "1734500000", true);
    EXPECT_TRUE(std::filesystem::exists(EventLogFile()));
    const Strings product = ProductEvents();
    // The last argument decides this: with true no user_regist is sent, with false, as in the test
    // before, it is.
    EXPECT_EQ(std::count(product.begin(), product.end(), "user_regist"), 0);
    const auto& calls = ProductAnalytics::Instance().Calls();
    EXPECT_EQ(calls.back().method, "SetUserProperty");
    EXPECT_EQ(calls.back().parameters.Find("regist_time")->AsString(), "1734500000");
    // One second lets the first game_open out but ends well before the ten-second one, so a count
    // of 2 could only come from a second routine.
    TickSeconds(1);
    // The resume's routine was replaced by the user's: one game_open, not two.
    const Strings app = AppEvents();
    EXPECT_EQ(std::count(app.begin(), app.end(), "game_open"), 1);
}

// On a desktop build neither service is called at all, not even for setup, and events and user
// properties leave no log entry and no file. The stopwatch and the device queries keep working,
// because they do not depend on the services.
TEST_F(AnalyticsTest, DesktopBuildsSendAndRecordNothingButTimeSteps)
{
    AnalyticsManager& manager = StartManager(WithUser("U42").OnDesktop());
    EXPECT_TRUE(ProductAnalytics::Instance().Calls().empty());
    EXPECT_TRUE(AppAnalytics::Instance().Calls().empty());
    const std::size_t entries = log.entries.size();
    manager.LogEvent("level_start", {{"level", 1}});
    manager.UpdateUserProperty("U42", true, "1734500000", false);
    EXPECT_EQ(log.entries.size(), entries);
    EXPECT_FALSE(std::filesystem::exists(EventLogFile()));
    EXPECT_TRUE(ProductAnalytics::Instance().Calls().empty());

    manager.TimeStart();
    manager.TimeStop();
    // The stopwatch is stopped right after it starts, so the whole seconds should be 0; the bound
    // of 1 leaves room for a slow machine.
    EXPECT_GE(manager.GetElapsedTimeInSeconds(), 0);
    EXPECT_LE(manager.GetElapsedTimeInSeconds(), 1);
    EXPECT_FALSE(manager.GetUserDeviceInfo().empty()) << "device queries still work";
    EXPECT_EQ(manager.GetNativeDeviceId(), "device-0001");
}

// Held events could never go out once the check failed, and would only grow.
TEST_F(AnalyticsTest, AFailedDependencyCheckDropsHeldEventsAndHoldsNoMore)
{
    // The check is left pending so that level_start is held first; the next frame then delivers
    // the failure and drops that one event.
    AnalyticsManager& manager = StartManager(WithUser("U42").Dependencies("UnavailableMissing"), false);
    manager.LogEvent("level_start");
    Tick();
    EXPECT_TRUE(log.Contains(LogType::Error, "Could not resolve all AppAnalytics dependencies: UnavailableMissing"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "AppAnalytics is off: 1 held events are dropped."));
    manager.LogEvent("level_end");
    EXPECT_TRUE(log.Contains(LogType::Warning, "AppAnalytics is off; event level_end is not held for it."));
    // Two flush periods, so an event still queued would have had its chance. Product analytics
    // stays empty as well, although it was started, because ordinary events go out only along with
    // the app service.
    TickSeconds(120);
    EXPECT_TRUE(AppEvents().empty());
    EXPECT_TRUE(ProductEvents().empty());
    EXPECT_EQ(StoredEvents(), (Strings {"level_start", "level_end"})) << "the event log still gets them";
    // After a failed check none of the app service's setup calls follow.
    EXPECT_EQ(Methods(AppAnalytics::Instance().Calls()), Strings {"CheckAndFixDependenciesAsync"});
}

// The check's answer arrives after its manager is gone. The continuation must notice this: with
// the manager alive the first frame would have added the setup calls, and here four frames add
// none.
TEST_F(AnalyticsTest, AManagerDestroyedBeforeItsCheckAnswersIsNotCalled)
{
    AnalyticsManager& manager = StartManager(WithUser("U42"), false);
    engine::Object::DestroyImmediate(manager.GetGameObject().Get());
    Tick(4);
    EXPECT_EQ(Methods(AppAnalytics::Instance().Calls()), Strings {"CheckAndFixDependenciesAsync"});
}

// Destroyed after half a second, while the first game_open is still waiting. Fifteen seconds would
// cover both sends, due at 1 and 11 seconds, so an empty list shows that the routine ended with
// its object.
TEST_F(AnalyticsTest, AManagerDestroyedDuringGameOpenSendsNothingMore)
{
    AnalyticsManager& manager = StartManager(WithUser("U42"));
    TickSeconds(0.5f);
    engine::Object::Destroy(manager.GetGameObject().Get());
    TickSeconds(15);
    EXPECT_TRUE(AppEvents().empty());
}

} // namespace
} // namespace GameCore::test
