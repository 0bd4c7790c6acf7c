/*
 * Builds the surroundings an AnalyticsManager needs and turns what it did into lists a test can
 * compare. The order of a start matters: settings are installed, the engine is created, the user
 * preference is written, and then the manager is first asked for. Time moves only when a test
 * calls Tick or TickSeconds. The event helpers filter the services' recorded calls, and
 * StoredEvents and CountStartingWith read the log recorder instead.
 */
#pragma once
// Shared by the analytics tests: deployment settings of the test's own (phone or desktop build, the
// product-analytics key, the app-analytics check's outcome), an engine driven by Tick, the two
// services' records, and the per-user event log file.
#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ScriptsGameCore/Platform/AnalyticsManager.h"
#include "engine/async/FireAndForget.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/json/FileIo.h"
#include "engine/sdk/AppAnalytics.h"
#include "engine/sdk/ProductAnalytics.h"
#include "tests/ScriptsGameCore/Common/TestSupport.h"
#include "tests/support/TestEngineOptions.h"

namespace GameCore::test {

// StartEngine writes it to the settings and a test compares it with the argument of the service's
// Init call.
inline constexpr const char* kApiKey = "0123456789abcdef0123456789abcdef";

// The modifiers return changed copies, so a setup can be chained in one expression, as in
// WithUser("U42").Dependencies("UnavailableMissing"), without touching the one it came from.
struct AnalyticsSetup {
    bool desktop = false;
    // The app-analytics check's outcome; empty means available.
    std::string dependencyStatus;
    // Passed on as the engine's version; the manager reports it as the app_version user property.
    std::string appVersion = "1.3.0";
    // Preference "shortUID" before the manager starts; none leaves it absent.
    std::optional<std::string> shortUID;

    AnalyticsSetup OnDesktop() const
    {
        AnalyticsSetup copy = *this;
        copy.desktop = true;
        return copy;
    }
    AnalyticsSetup Dependencies(std::string status) const
    {
        AnalyticsSetup copy = *this;
        copy.dependencyStatus = std::move(status);
        return copy;
    }
};

// Starts a chain with the preference present. Even WithUser("") writes an empty preference,
// whereas a default setup writes none.
inline AnalyticsSetup WithUser(std::string shortUID)
{
    AnalyticsSetup setup;
    setup.shortUID = std::move(shortUID);
    return setup;
}

// Awaits the task and turns an exception into a value, so it does not escape into FireAndForget.
// The task is taken by value and lives in the coroutine's frame; the two pointers are only
// borrowed and must outlive the run. The finished flag is set on both paths.
inline engine::Task<void> CaptureFailure(engine::Task<void> task, std::exception_ptr* failure, bool* finished)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *failure = std::current_exception();
    }
    *finished = true;
}

class AnalyticsTest : public ::testing::Test {
protected:
    // Ends the engine while the log recorder, the settings and the directory still exist.
    ~AnalyticsTest() override { engine.reset(); }

    void StartEngine(const AnalyticsSetup& setup = {})
    {
        // Overwrites these keys on each start, so a test that wants other values passes them in
        // the setup; keys not listed here can be set on settings beforehand.
        settings.Set("standalone_platform", setup.desktop ? "true" : "false")
            .Set("product_analytics_api_key", kApiKey)
            .Set("product_analytics_server_url", "")
            .Set("app_analytics_dependency_status", setup.dependencyStatus)
            .Set("device_unique_identifier", "device-0001")
            .Set("device_model", "Test Machine");
        settings.Install();
        engine::EngineOptions options = gctest::TestEngineOptions(dir.Path());
        options.version = setup.appVersion;
        options.deviceModel = "Test Machine";
        options.deviceUniqueIdentifier = "device-0001";
        engine = std::make_unique<engine::Engine>(options);
        std::filesystem::create_directories(options.persistentDataPath);
        if (setup.shortUID)
            engine::PlayerPrefs::SetString("shortUID", *setup.shortUID);
    }

    // Starts the engine and the manager; with `ready`, one frame delivers the app-analytics check.
    AnalyticsManager& StartManager(const AnalyticsSetup& setup = {}, bool ready = true)
    {
        StartEngine(setup);
        // The first request for the instance creates the manager, so the engine, settings and
        // preference have to be in place by now.
        AnalyticsManager& manager = *AnalyticsManager::Instance();
        if (ready)
            Tick();
        return manager;
    }

    AnalyticsManager& Manager() { return *AnalyticsManager::Instance(); }

    // The default frame of 0.25 seconds is exact in binary, so sums carry no rounding error and
    // four frames make exactly one second.
    void Tick(int frames = 1, float dt = 0.25f)
    {
        for (int i = 0; i < frames; ++i)
            engine->Tick(dt);
    }
    // The division is cut to whole frames: 59.5 gives 238, while 0.3 gives 1 and anything below
    // 0.25 gives none. Use multiples of 0.25.
    void TickSeconds(float seconds) { Tick(static_cast<int>(seconds / 0.25f)); }

    // The names of the events each service was given, in order.
    static std::vector<std::string> AppEvents() { return EventNames(engine::sdk::AppAnalytics::Instance().Calls()); }
    static std::vector<std::string> ProductEvents()
    {
        return EventNames(engine::sdk::ProductAnalytics::Instance().Calls());
    }
    // Null when no event was sent, so assert before dereferencing. The pointer leads into the
    // service's own list and may dangle once another call is recorded.
    static const engine::sdk::AppAnalytics::Call* LastAppEvent()
    {
        return LastEvent(engine::sdk::AppAnalytics::Instance().Calls());
    }
    static const engine::sdk::ProductAnalytics::Call* LastProductEvent()
    {
        return LastEvent(engine::sdk::ProductAnalytics::Instance().Calls());
    }
    // Setup calls are skipped; for a LogEvent call the first argument is the event's name.
    template<class Call> static std::vector<std::string> EventNames(const std::vector<Call>& calls)
    {
        std::vector<std::string> names;
        for (const Call& call : calls)
            if (call.method == "LogEvent")
                names.push_back(call.arguments.at(0));
        return names;
    }
    template<class Call> static const Call* LastEvent(const std::vector<Call>& calls)
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->method == "LogEvent")
                return &*it;
        return nullptr;
    }
    // Names of the events recorded for the event log ("Stored custom event: <name>, ...").
    std::vector<std::string> StoredEvents() const
    {
        std::vector<std::string> names;
        // For "Stored custom event: level_start, ..." the prefix has 21 characters and the comma
        // is at index 32, so 11 characters are taken: "level_start". The search with position 0
        // matches at the start of a message alone. A name containing a comma would be cut short.
        const std::string prefix = "Stored custom event: ";
        for (const auto& entry : log.entries)
            if (entry.condition.rfind(prefix, 0) == 0)
                names.push_back(entry.condition.substr(prefix.size(), entry.condition.find(',') - prefix.size()));
        return names;
    }
    // Counts entries of any log type, for messages whose ending varies, such as an error's text.
    int CountStartingWith(const std::string& prefix) const
    {
        int count = 0;
        for (const auto& entry : log.entries)
            count += entry.condition.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    // Has to name the same folder as the persistentDataPath of the engine options, or the file
    // checks would look in the wrong place.
    std::filesystem::path Persistent() const { return dir.Path() / "persistent"; }
    std::filesystem::path EventLogFile(const std::string& shortUID = "U42") const
    {
        return Persistent() / (shortUID + "_event_log.json");
    }
    engine::json::Json ReadEventLog(const std::string& shortUID = "U42") const
    {
        return engine::json::Parse(engine::json::ReadFile(EventLogFile(shortUID)));
    }
    void WriteEventLog(const engine::json::Json& content, const std::string& shortUID = "U42") const
    {
        WriteText(EventLogFile(shortUID), engine::json::WritePretty(content));
    }

    // The finished task's failure, or none; the merge never leaves its task running.
    std::exception_ptr RunMerge(bool forceWrite)
    {
        std::exception_ptr failure;
        bool finished = false;
        engine::FireAndForget(CaptureFailure(Manager().CheckFileWriteAllText(forceWrite), &failure, &finished));
        // The coroutine holds pointers to the two locals above, so it must have ended before this
        // function returns. A non-fatal check is used because ASSERT macros cannot appear in a
        // function that returns a value.
        EXPECT_TRUE(finished);
        return failure;
    }

    // The order matters: settings is built from dir, and members are destroyed in reverse, so the
    // directory goes last.
    TempDir dir {"gc_analytics"};
    TestSettings settings {dir};
    LogRecorder log;
    std::unique_ptr<engine::Engine> engine;
};

} // namespace GameCore::test
