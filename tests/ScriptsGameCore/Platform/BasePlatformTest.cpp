/*
 * Checks how the base platform answers when no real device service is behind it: fixed values,
 * logins that succeed with fake accounts, and log lines. Login callbacks are recorded in the
 * fixture's list, so a test can tell an answer given inside the call from one that needs engine
 * frames. The remaining tests cover a subclass replacing the permission check that Init runs, and
 * the desktop store component, which reports itself uninitialised and allows one instance per
 * object.
 */
#include "ScriptsGameCore/Platform/BasePlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ScriptsGameCore/Platform/BaseIOSPlatform.h"
#include "ScriptsGameCore/Platform/DesktopStoreManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/ScriptsGameCore/Common/TestSupport.h"
#include "tests/support/TestEngineOptions.h"

namespace GameCore::test {
namespace {

using engine::LogType;

// One callback invocation, copied so that it outlives the callback's reference arguments. The
// optional keeps an absent extra apart from an empty one.
struct Login {
    bool success;
    std::string accountId;
    std::optional<std::string> extra;
    std::string name;
};

// Sets the flag without calling the base version, so the missing base log line shows that Init
// reached this override.
class PermittingPlatform : public BaseIOSPlatform {
public:
    void CheckIfHasPNPermission() override { _hasPushNotificationPermission = true; }
};

class BasePlatformTest : public ::testing::Test {
protected:
    // Built in the body, when dir and log already exist. The device identifier is fixed here so
    // that GetNativeDeviceId has a known answer.
    BasePlatformTest()
    {
        engine::EngineOptions options = gctest::TestEngineOptions(dir.Path());
        options.deviceUniqueIdentifier = "device-0001";
        engine = std::make_unique<engine::Engine>(options);
    }
    // logins is declared after engine and would be destroyed before it. Resetting here ends the
    // engine, with any login still waiting in it, while the list is alive.
    ~BasePlatformTest() override { engine.reset(); }

    // The callback captures the fixture by pointer, so it must not be called after the fixture is
    // gone.
    BasePlatform::LoginCallback Recorder()
    {
        return [this](bool success, const std::string& id, const std::optional<std::string>& extra,
                   const std::string& name) {
            logins.push_back({success, id, extra, name});
        };
    }

    TempDir dir;
    LogRecorder log;
    std::unique_ptr<engine::Engine> engine;
    std::vector<Login> logins;
};

TEST_F(BasePlatformTest, DefaultsAnswerWithPlaceholders)
{
    BasePlatform platform;
    platform.Init();
    EXPECT_TRUE(log.Contains(LogType::Log, "BasePlatform Init"));
    EXPECT_TRUE(log.Contains(LogType::Log, "BasePlatform CheckIfHasPNPermission"));
    EXPECT_FALSE(platform.HasPushNotificationPermission());
    EXPECT_EQ(platform.GetUserDeviceInfo(),
        (std::vector<std::string> {"dummy_app_version", "dummy_os_version", "dummy_device_name", "dummy_carrier"}));
    EXPECT_EQ(platform.GetPGSPlayerName(), std::nullopt);
    EXPECT_EQ(platform.GetNativeDeviceId(), "device-0001");
    EXPECT_EQ(platform.GetPushNotificationDeviceToken(), "");
    platform.OnGetNativeEvent(R"({"k":1})");
    EXPECT_TRUE(log.Contains(LogType::Log, R"(BasePlatform OnGetNativeEvent:{"k":1})"));
    platform.LaunchPNPermissionSettings();
    // Counts warnings over the whole test, so the calls above share this single one between them.
    EXPECT_EQ(log.Count(LogType::Warning), 1);
}

TEST_F(BasePlatformTest, GoogleAndAppleLoginsAnswerAtOnceOrOnlyLog)
{
    BasePlatform platform;
    platform.StartGoogleLogin(Recorder());
    platform.StartAppleIdLogin(Recorder());
    // No frame has been ticked: both answers came within the calls. The assertion also protects
    // the indexes below.
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_TRUE(logins[0].success);
    EXPECT_EQ(logins[0].accountId, BasePlatform::kFakeGoogleId);
    EXPECT_EQ(logins[0].extra, std::nullopt);
    EXPECT_EQ(logins[0].name, BasePlatform::kFakeGoogleEmail);
    EXPECT_EQ(logins[1].accountId, BasePlatform::kFakePlatformId);
    EXPECT_EQ(logins[1].name, BasePlatform::kFakeAppleEmail);

    // An empty callback is allowed; the login then just logs.
    platform.StartGoogleLogin({});
    platform.StartAppleIdLogin({});
    EXPECT_TRUE(log.Contains(LogType::Log, "BasePlatform StartGoogleLogin, use fake google id"));
    const auto starts = std::count_if(log.entries.begin(), log.entries.end(),
        [](const auto& entry) { return entry.condition.rfind("BasePlatform Start", 0) == 0; });
    // Two logins with a callback and two without, each logging one line that begins this way.
    EXPECT_EQ(starts, 4);
}

TEST_F(BasePlatformTest, PlayGamesLoginAnswersOneSecondOfGameTimeLater)
{
    BasePlatform platform;
    platform.StartPGSLogin(Recorder());
    EXPECT_TRUE(logins.empty());
    // Forty frames are ten seconds of engine time but no game time at scale 0. Back at scale 1,
    // three frames reach 0.75 seconds and the fourth completes the second that triggers the
    // answer.
    engine->SetTimeScale(0);
    for (int i = 0; i < 40; ++i)
        engine->Tick(0.25f);
    EXPECT_TRUE(logins.empty()) << "no game time, no answer";
    engine->SetTimeScale(1);
    for (int i = 0; i < 3; ++i)
        engine->Tick(0.25f);
    EXPECT_TRUE(logins.empty());
    engine->Tick(0.25f);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].accountId, BasePlatform::kFakePlatformId);
    EXPECT_EQ(logins[0].name, "fake_pgs_account");
}

// The platform is destroyed while both logins wait, so the delayed answer must not use it. After
// four frames, one second, the recorder has its answer and the login with an empty callback has
// passed without a call, hence one entry.
TEST_F(BasePlatformTest, PlayGamesLoginOutlivesItsPlatformAndToleratesNoCallback)
{
    auto platform = std::make_unique<BasePlatform>();
    platform->StartPGSLogin(Recorder());
    platform->StartPGSLogin({});
    platform.reset();
    for (int i = 0; i < 4; ++i)
        engine->Tick(0.25f);
    EXPECT_EQ(logins.size(), 1u);
}

// Init calls the permission check virtually, so a subclass's result is in place as soon as Init
// returns.
TEST_F(BasePlatformTest, InitRunsTheSubclassPermissionCheck)
{
    PermittingPlatform platform;
    platform.Init();
    EXPECT_TRUE(platform.HasPushNotificationPermission());
    EXPECT_FALSE(log.Contains(LogType::Log, "BasePlatform CheckIfHasPNPermission"));
}

TEST_F(BasePlatformTest, DesktopStoreIsNeverInitialisedAndOnePerObject)
{
    EXPECT_FALSE(DesktopStoreManager::Initialized());
    engine::Ref<engine::GameObject> object = engine::GameObject::Create("store");
    EXPECT_TRUE(object->AddComponent<DesktopStoreManager>());
    // A second component on the same object is refused and an empty reference comes back. The
    // first stays in place and is the one Instance returns.
    EXPECT_FALSE(object->AddComponent<DesktopStoreManager>());
    EXPECT_EQ(object->GetComponents<DesktopStoreManager>().size(), 1u);
    EXPECT_EQ(DesktopStoreManager::Instance(), object->GetComponent<DesktopStoreManager>());
}

} // namespace
} // namespace GameCore::test
