/*
 * Checks the engine's clock and frame hooks, its log, the saved player preferences, the deployment
 * settings and the application queries. Time moves only through Tick with a chosen delta, so the
 * expected sums are exact up to rounding. The preference tests write through one engine and read
 * through another on the same folder, which RestartEngine provides. Failure cases put a
 * LogRecorder in scope first and then count entries by type, so a duplicated message fails as well
 * as a lost one. The settings tests need no engine and work through environment variables and
 * files in a temporary folder.
 */
#include <cstdlib>
#include <fstream>
#include <limits>

#include "CoreTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/DeploymentSettings.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/StackTrace.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

class ClockTest : public coretest::EngineTest { };

TEST_F(ClockTest, ScaledAndUnscaledDeltas)
{
    EXPECT_EQ(Time::FrameCount(), 0);
    E().Tick(0.5f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.5f);
    Time::SetTimeScale(0.5f);
    // The -1 start values cannot come from a frame, so they show up if the hook never runs.
    float seenInFrame = -1;
    int frameInFrame = -1;
    E().AddFrameHook(FramePhase::Update, [&] {
        seenInFrame = Time::DeltaTime();
        frameInFrame = Time::FrameCount();
    });
    // The scale applies to this tick only: 0.2 * 0.5 = 0.1. Scaled time is then 0.5 + 0.1 = 0.6,
    // while unscaled time is 0.5 + 0.2 = 0.7.
    E().Tick(0.2f);
    EXPECT_FLOAT_EQ(seenInFrame, 0.1f);
    EXPECT_EQ(frameInFrame, 2);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.2f);
    EXPECT_FLOAT_EQ(Time::TimeSinceStart(), 0.6f);
    EXPECT_FLOAT_EQ(Time::UnscaledTime(), 0.7f);
    // The real-time clock is fed by Tick too, so it reads 0.7 however long the test itself takes.
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 0.7, 1e-6);
    Time::SetTimeScale(0);
    E().Tick(1.0f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.0f);

    coretest::LogRecorder log;
    // A negative scale logs one error and reads as 0, which is also the scale set before it.
    Time::SetTimeScale(-1);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_EQ(log.Count(LogType::Error), 1);
    // A negative delta still counts as a frame, the fourth, but adds no time.
    E().Tick(-3.0f);
    EXPECT_EQ(Time::FrameCount(), 4);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.0f);
}

TEST_F(ClockTest, PostedWorkAndFrameHooks)
{
    std::vector<std::string> order;
    // Captured by reference because the update hook is added before this id is known. By the time
    // Tick runs, it holds the id of the hook behind it in the same phase.
    HookId removed = 0;
    E().AddFrameHook(FramePhase::LateUpdate, [&] { order.push_back("late"); });
    E().AddFrameHook(FramePhase::Update, [&] {
        order.push_back("update");
        // Removing a hook while its phase is running must take effect at once, so "removed" never
        // reaches the list.
        E().RemoveFrameHook(removed);
    });
    removed = E().AddFrameHook(FramePhase::Update, [&] { order.push_back("removed"); });
    E().AddFrameHook(FramePhase::Input, [&] { order.push_back("input"); });
    std::thread worker([&] { E().Post([&] { order.push_back("posted"); }); });
    // Joining before Tick guarantees that the work has been posted when the frame starts. The
    // expected order then puts it ahead of the Input hooks, and the phases follow their own order,
    // not the order of registration.
    worker.join();
    E().Tick(0.1f);
    EXPECT_EQ(order, (std::vector<std::string> {"posted", "input", "update", "late"}));

    order.clear();
    E().Post([&] {
        order.push_back("first");
        E().Post([&] { order.push_back("second"); });
    });
    // A single Pump also runs work that was posted by the work it is running.
    E().Pump();
    EXPECT_EQ(order, (std::vector<std::string> {"first", "second"}));
}

TEST_F(ClockTest, HookExceptionsAreLoggedAndTheFrameGoesOn)
{
    coretest::LogRecorder log;
    bool later = false;
    E().AddFrameHook(FramePhase::Update, [] { throw std::runtime_error("boom"); });
    E().AddFrameHook(FramePhase::Update, [&] { later = true; });
    E().Tick(0.1f);
    EXPECT_TRUE(later);
    // ASSERT stops the test here, as the next line would index an empty list if nothing was
    // logged.
    ASSERT_EQ(log.Count(LogType::Exception), 1);
    // The logged type name has a dot where C++ writes a double colon.
    EXPECT_EQ(log.entries[0].condition, "std.runtime_error: boom");
}

TEST(LogTest, FilterEchoAndThrowSiteTraces)
{
    Log::SetEcho(false);
    coretest::LogRecorder log;
    // Info falls below this filter and an assert that holds logs nothing. That leaves four entries
    // in order: warning, error, failed assert, exception.
    Log::SetFilter(LogType::Warning);
    Log::Info("hidden");
    Log::Warning("shown");
    Log::Error("error");
    Log::Assert(true, "holds");
    Log::Assert(false, "broken");
    try {
        throw NullReferenceError("gone");
    } catch (const std::exception& e) {
        Log::Exception(e);
    }
    ASSERT_EQ(log.entries.size(), 4u);
    EXPECT_EQ(log.entries[0].type, LogType::Warning);
    EXPECT_EQ(log.entries[2].condition, "broken");
    EXPECT_EQ(log.entries[3].condition, "engine.NullReferenceError: gone");
    EXPECT_FALSE(log.entries[3].stackTrace.empty());
    EXPECT_NE(CaptureStackTrace().find("  at "), std::string::npos);
    Log::SetFilter(LogType::Error);
    // The thrown value is an int, not a std::exception, so there is no what() to read. It is still
    // logged as an exception, and the Error filter lets it through.
    Log::Exception(std::make_exception_ptr(42));
    EXPECT_EQ(log.entries.back().type, LogType::Exception);
}

class PrefsTest : public coretest::EngineTest { };

TEST_F(PrefsTest, SaveAndReloadRoundTrip)
{
    PlayerPrefs::SetInt("screen_width", 1280);
    PlayerPrefs::SetFloat("volume", 0.25f);
    PlayerPrefs::SetString("language", "fr");
    PlayerPrefs::SetString("gone", "x");
    PlayerPrefs::DeleteKey("gone");
    ASSERT_TRUE(PlayerPrefs::Save());
    RestartEngine();
    EXPECT_EQ(PlayerPrefs::GetInt("screen_width"), 1280);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("language"), "fr");
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
    // Another kind reads as the default.
    EXPECT_EQ(PlayerPrefs::GetInt("language", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("missing", "dflt"), "dflt");
    // No temporary file may stay beside the real one after a successful save.
    EXPECT_FALSE(std::filesystem::exists(PlayerPrefs::FilePath().string() + ".tmp"));
}

TEST_F(PrefsTest, UnwritableValueFailsSaveAndKeepsValues)
{
    coretest::LogRecorder log;
    // These bytes are not valid UTF-8, so JSON cannot hold them. The save fails as a whole, but
    // the value in memory stays readable.
    PlayerPrefs::SetString("name", "\xff\xfe");
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "\xff\xfe");
}

TEST_F(PrefsTest, FailedSaveLeavesNoTemporaryFile)
{
    coretest::LogRecorder log;
    PlayerPrefs::SetInt("a", 1);
    // A folder in the file's place makes the final replace fail.
    const auto file = PlayerPrefs::FilePath();
    std::filesystem::create_directories(file / "blocker");
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(log.Count(LogType::Error), 1);
    // The blocking folder must be the only entry left, which rules out a leftover temporary file
    // under whatever name.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path(), file) << "left behind: " << entry.path();
    std::filesystem::remove_all(file);
    // The failed save must not drop the pending change: with the folder gone, the same value is
    // written without being set again.
    EXPECT_TRUE(PlayerPrefs::Save());
    RestartEngine();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
}

TEST_F(PrefsTest, NonFiniteFloatIsRefusedAndCostsNoOtherValue)
{
    coretest::LogRecorder log;
    PlayerPrefs::SetInt("keep", 7);
    PlayerPrefs::SetFloat("ratio", 0.5f);
    // JSON has no infinity or NaN, so each is refused when set, with one error. "ratio" keeps its
    // earlier 0.5, "nan" is never created, and the later save still works for the rest.
    PlayerPrefs::SetFloat("ratio", std::numeric_limits<float>::infinity());
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(log.Count(LogType::Error), 2);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("ratio"), 0.5f);
    EXPECT_FALSE(PlayerPrefs::HasKey("nan"));
    ASSERT_TRUE(PlayerPrefs::Save());
    RestartEngine();
    EXPECT_EQ(PlayerPrefs::GetInt("keep"), 7);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("ratio"), 0.5f);
}

TEST_F(PrefsTest, AStoredNumberThatFitsNoPreferenceIsRefusedAndTheOthersKept)
{
    // The old engine goes before the file is written by hand, so that the new one is what reads
    // it.
    engine_.reset();
    auto file = dir_ / "persistent" / "playerprefs.json";
    std::filesystem::create_directories(file.parent_path());
    // Each bad number is valid JSON but out of range: 1e39 exceeds the largest float, about
    // 3.4e38; 3000000000 and the 64-bit maximum exceed the int limit of 2147483647; -2147483649 is
    // one below the int minimum.
    std::ofstream(file) << R"({"keep": 7, "b": 1e39, "u": 18446744073709551615, "big": 3000000000,)"
                        << R"( "neg": -2147483649, "ratio": 0.5, "name": "x"})";
    RestartEngine();
    // The recorder starts after the restart and still sees the warnings, so the file is read on
    // first access and not while the engine is built.
    coretest::LogRecorder log;
    EXPECT_EQ(PlayerPrefs::GetInt("keep"), 7);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("ratio"), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "x");
    for (const char* refused : {"b", "u", "big", "neg"})
        EXPECT_FALSE(PlayerPrefs::HasKey(refused)) << refused;
    EXPECT_EQ(log.Count(LogType::Warning), 4);
    // Entries are dropped one by one, with a warning each; the file as a whole does not count as
    // corrupt.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".corrupt"));
    ASSERT_TRUE(PlayerPrefs::Save());
    RestartEngine();
    EXPECT_EQ(PlayerPrefs::GetInt("keep"), 7);
}

TEST_F(PrefsTest, QuitSavesChanges)
{
    PlayerPrefs::SetInt("fullscreen", 1);
    // No explicit Save here: quitting has to write the change.
    E().Quit();
    RestartEngine();
    EXPECT_EQ(PlayerPrefs::GetInt("fullscreen"), 1);
}

TEST_F(PrefsTest, CorruptFileIsKeptAsideAndPrefsStartEmpty)
{
    // The 100000 nested arrays would exhaust the stack of a parser that recurses without a depth
    // limit.
    const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // Unlike 1e39 above, 1e400 does not even fit a double, so it spoils the whole file. An array
    // at the root or as a value is well-formed JSON but counts as corrupt too.
    for (const char* content : {"{ not json", "[1, 2]", "{\"a\": [1]}", "{\"a\": 1e400}", "{\"a\": \"\xff\"}",
             "{\"a\": 1", "", deep.c_str()}) {
        SCOPED_TRACE(content);
        engine_.reset();
        auto file = dir_ / "persistent" / "playerprefs.json";
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << content;
        RestartEngine();
        coretest::LogRecorder log;
        EXPECT_FALSE(PlayerPrefs::HasKey("a"));
        EXPECT_EQ(log.Count(LogType::Warning), 1);
        std::ifstream aside(file.string() + ".corrupt");
        std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
        // The copy must match byte for byte. All rounds share one folder, so it must also replace
        // the copy from the round before; the empty content shows this best.
        EXPECT_EQ(kept, content);
        // After the bad file is set aside, preferences must be usable and can be saved again.
        PlayerPrefs::SetInt("a", 1);
        EXPECT_TRUE(PlayerPrefs::Save());
    }
}

TEST(DeploymentSettingsTest, FileValuesAndEnvironmentOverride)
{
    coretest::TempDir temp;
    const auto& dir = temp.Path();
    auto file = dir / "deployment.json";
    std::ofstream(file) << R"({"server_url": "127.0.0.1", "desktop_store_app_id": 480, "empty": null})";
    ::setenv("GC_SETTINGS_FILE", file.c_str(), 1);
    ::setenv("GC_SERVER_URL", "10.0.0.9", 1);
    // The environment wins over the file's 127.0.0.1. A number in the file comes back as text, and
    // a null reads as if the key were absent.
    EXPECT_EQ(DeploymentSettings::Get("server_url"), "10.0.0.9");
    EXPECT_EQ(DeploymentSettings::Get("desktop_store_app_id"), "480");
    EXPECT_EQ(DeploymentSettings::Get("empty"), std::nullopt);
    EXPECT_EQ(DeploymentSettings::GetOr("missing", "fallback"), "fallback");
    EXPECT_EQ(DeploymentSettings::SourceFile(), file);
    ::unsetenv("GC_SERVER_URL");
    // The override is looked up on every Get, so removing the variable uncovers the file's value
    // at once.
    EXPECT_EQ(DeploymentSettings::Get("server_url"), "127.0.0.1");
    // The name is built from the key by upper-casing it, turning the dash into an underscore and
    // adding the GC_ prefix.
    EXPECT_EQ(DeploymentSettings::EnvironmentName("banner-host"), "GC_BANNER_HOST");

    Log::SetEcho(false);
    coretest::LogRecorder log;
    std::ofstream(dir / "bad.json") << R"({"server_url": )";
    EXPECT_FALSE(DeploymentSettings::Load(dir / "bad.json"));
    // A failed Load leaves the values of the last good one in place.
    EXPECT_EQ(DeploymentSettings::Get("server_url"), "127.0.0.1");
    ASSERT_EQ(log.Count(LogType::Error), 1);
}

TEST(DeploymentSettingsTest, HostileFilesGiveAnErrorAndKeepThePreviousValues)
{
    coretest::TempDir temp;
    const auto good = temp.Path() / "good.json";
    std::ofstream(good) << R"({"server_url": "127.0.0.1"})";
    ASSERT_TRUE(DeploymentSettings::Load(good));
    Log::SetEcho(false);
    const std::string cases[] = {
        "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
        R"({"a": 1e400})",
        "{\"a\": \"\xff\"}",
        R"({"a": )",
        "",
    };
    for (const std::string& text : cases) {
        // Only the first 20 characters go into the trace, since the nested case is over 200000
        // long.
        SCOPED_TRACE(text.substr(0, 20));
        coretest::LogRecorder log;
        const auto file = temp.Path() / "hostile.json";
        std::ofstream(file, std::ios::trunc) << text;
        EXPECT_FALSE(DeploymentSettings::Load(file));
        EXPECT_EQ(log.Count(LogType::Error), 1);
        EXPECT_EQ(DeploymentSettings::Get("server_url"), "127.0.0.1");
    }
}

TEST(DeploymentSettingsTest, UnreadableFileGivesAnErrorAndOnlyOverrides)
{
    Log::SetEcho(false);
    coretest::LogRecorder log;
    ::setenv("GC_SETTINGS_FILE", "/nonexistent/deployment.json", 1);
    ::setenv("GC_RUNTIME_PLATFORM", "Android", 1);
    EXPECT_EQ(DeploymentSettings::Get("server_url"), std::nullopt);
    EXPECT_EQ(log.Count(LogType::Error), 1);
    // Default options take their platform from the environment, so the variable has to be set
    // before this object is built.
    EngineOptions defaults;
    EXPECT_EQ(defaults.platform, RuntimePlatform::Android);
}

TEST(ApplicationTest, PlatformAndRecordedEffects)
{
    coretest::TempDir temp;
    // temp is declared before the engine, so the engine is destroyed first and its folder
    // afterwards.
    const auto& dir = temp.Path();
    auto opts = coretest::TestOptions(dir);
    opts.platform = RuntimePlatform::IPhonePlayer;
    opts.version = "2.3.4";
    Engine e(opts);
    EXPECT_TRUE(Application::IsMobilePlatform());
    EXPECT_FALSE(Application::IsEditor());
    EXPECT_EQ(Application::RuntimePlatformName(), "IPhonePlayer");
    EXPECT_EQ(ParseRuntimePlatform("LinuxEditor"), RuntimePlatform::LinuxEditor);
    EXPECT_EQ(Application::Version(), "2.3.4");
    EXPECT_EQ(Application::PersistentDataPath(), (dir / "persistent").generic_string());
    Application::OpenURL("https://www.example.com/privacy");
    EXPECT_EQ(Application::OpenedUrls(), (std::vector<std::string> {"https://www.example.com/privacy"}));
    // Only one engine may exist at a time. This is why a restart has to destroy the old one before
    // building the next.
    EXPECT_THROW(Engine second(opts), std::logic_error);
}

} // namespace
