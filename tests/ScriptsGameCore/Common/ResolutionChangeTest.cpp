/*
 * Drives full-screen and window-size changes frame by frame and checks screen, cameras, saved
 * preferences and callbacks at each stage. Launch() starts a change as a detached task and notes
 * its end in an Outcome, and Tick() moves it on. A full-screen switch turns the cameras off and
 * waits, changes the screen and tells the listeners, waits again, then turns the cameras on and
 * saves the choice. Destroying the manager in either wait cancels the steps that are left.
 */
#include <gtest/gtest.h>

#include <deque>

#include "ResolutionFixture.h"
#include "engine/async/FireAndForget.h"
#include "engine/async/OperationCanceledError.h"
#include "engine/camera/Camera.h"
#include "engine/core/PlayerPrefs.h"

namespace GameCore::test {
namespace {

// How an awaited change ended.
struct Outcome {
    // Both flags stay false while the change is still running.
    bool done = false;
    bool canceled = false;
};

// The task is taken by value, so this coroutine keeps it alive while waiting. The outcome is only
// pointed to and has to outlive the change.
engine::Task<void> Observe(engine::Task<void> change, Outcome* outcome)
{
    try {
        co_await std::move(change);
        outcome->done = true;
    } catch (const engine::OperationCanceledError&) {
        outcome->canceled = true;
    }
}

// Monitor 2560 x 1440 whose tallest mode is 1440: the window opens at 486 x 864.
constexpr const char* kMonitor = "2560x1440,modes=1280x720;1920x1080;2560x1440,window=1280x720";

class ResolutionChangeTest : public ResolutionManagerTest {
protected:
    void SetUp() override
    {
        Use(kMonitor, true);
        manager = Start();
        ASSERT_TRUE(ResolutionManager::IsInited());
        ASSERT_EQ(Screen::Width(), 486);
        auto object = engine::GameObject::Create("cameras");
        game = object->AddComponent<engine::camera::Camera>();
        auto uiObject = engine::GameObject::Create("ui camera");
        ui = uiObject->AddComponent<engine::camera::Camera>();
        auto offObject = engine::GameObject::Create("off camera");
        off = offObject->AddComponent<engine::camera::Camera>();
        // Already off before any change, to show that a switch restores only the cameras it turned
        // off itself.
        off->SetEnabled(false);
        manager->AddResolutionChangedCallback([this] { ++notified; });
    }

    void Launch(engine::Task<void> change)
    {
        Outcome* outcome = &outcomes.emplace_back();
        engine::FireAndForget(Observe(std::move(change), outcome));
    }
    const Outcome& Last() const { return outcomes.back(); }

    Ref<ResolutionManager> manager;
    Ref<engine::camera::Camera> game, ui, off;
    int notified = 0;
    // A deque, because adding to its end leaves existing elements in place. Running changes hold
    // pointers to their outcomes, which a growing vector would invalidate.
    std::deque<Outcome> outcomes;
};

TEST_F(ResolutionChangeTest, FullScreenFreezesTheCamerasAndSavesTheChoice)
{
    Launch(ResolutionManager::SetFullScreen(true));
    // No frame has run yet: the change runs up to its first wait inside Launch().
    EXPECT_FALSE(game->IsEnabled());
    EXPECT_FALSE(ui->IsEnabled());
    // The first wait outlasts 10 frames and the screen changes on the 11th. The cameras return
    // within 10 more, by frame 21, so the 25 frames used further down cover a whole switch.
    Tick(10);
    EXPECT_EQ(notified, 0);
    Tick(1);
    // The monitor's shape at the saved height: 2560 / 1440 x 864 = 1536.
    EXPECT_EQ(Screen::Width(), 1536);
    EXPECT_EQ(Screen::Height(), 864);
    EXPECT_TRUE(Screen::FullScreen());
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(manager->Current()->screenWidth, 1536);
    EXPECT_EQ(manager->Current()->expectedAspect, 0.5625f);
    EXPECT_FALSE(game->IsEnabled());
    Tick(10);
    EXPECT_TRUE(Last().done);
    EXPECT_TRUE(game->IsEnabled());
    EXPECT_TRUE(ui->IsEnabled());
    EXPECT_FALSE(off->IsEnabled());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("fullscreen"), 1);

    Launch(ResolutionManager::SetFullScreen(false));
    Tick(25);
    EXPECT_TRUE(Last().done);
    EXPECT_EQ(Screen::Width(), 486);
    EXPECT_FALSE(Screen::FullScreen());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("fullscreen"), 0);
    EXPECT_EQ(notified, 2);
}

TEST_F(ResolutionChangeTest, FullScreenWhenAlreadyThereTouchesNothing)
{
    Launch(ResolutionManager::SetFullScreen(false));
    // Done without a single frame, so the change returned before its first wait.
    EXPECT_TRUE(Last().done);
    EXPECT_TRUE(game->IsEnabled());
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(log.Contains(LogType::Log, "SetFullScreen: Changing fullscreen to False, last resolution: 486x864"));
}

TEST_F(ResolutionChangeTest, DestructionDuringTheFirstWaitEndsTheChangeThere)
{
    Launch(ResolutionManager::SetFullScreen(true));
    Tick(3);
    engine::Object::Destroy(manager->GetGameObject().Get());
    Tick(30);
    EXPECT_TRUE(Last().canceled);
    EXPECT_FALSE(Screen::FullScreen());
    EXPECT_FALSE(Screen::PendingRequest().has_value());
    EXPECT_EQ(notified, 0);
    // The cameras are switched back on only by the step that no longer runs.
    EXPECT_FALSE(game->IsEnabled());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("fullscreen"), 0);
    EXPECT_TRUE(ResolutionManager::IsInited());
}

TEST_F(ResolutionChangeTest, DestructionDuringTheSecondWaitSkipsCamerasAndSave)
{
    Launch(ResolutionManager::SetFullScreen(true));
    // Frame 12 lies after the screen change of frame 11 and before the end of the second wait, so
    // listeners have been told but nothing is saved.
    Tick(12);
    EXPECT_EQ(notified, 1);
    engine::Object::Destroy(manager->GetGameObject().Get());
    Tick(30);
    EXPECT_TRUE(Last().canceled);
    EXPECT_FALSE(game->IsEnabled());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("fullscreen"), 0);
}

TEST_F(ResolutionChangeTest, AWindowChangeDuringTheFrameWaitsRunsBesideIt)
{
    Launch(ResolutionManager::SetFullScreen(true));
    Tick(3);
    // A window change has no long wait and ends within one frame, overtaking the switch that began
    // before it.
    Launch(ResolutionManager::SetResolutionAsync(405, 720, 0));
    Tick(1);
    EXPECT_TRUE(Last().done);
    EXPECT_EQ(Screen::Width(), 405);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("screen_height"), 720);
    Tick(30);
    EXPECT_TRUE(outcomes.front().done);
    // The full-screen switch goes on with the size saved meanwhile.
    EXPECT_EQ(Screen::Width(), 1280);
    EXPECT_EQ(Screen::Height(), 720);
    EXPECT_TRUE(Screen::FullScreen());
    EXPECT_EQ(notified, 2);
    EXPECT_TRUE(game->IsEnabled());
}

TEST_F(ResolutionChangeTest, WindowSizeWhileFullScreenKeepsTheMonitorShapeAndSavesTheWindow)
{
    Launch(ResolutionManager::SetFullScreen(true));
    Tick(25);
    Launch(ResolutionManager::SetResolutionAsync(608, 1080, 1));
    Tick(2);
    EXPECT_TRUE(Last().done);
    // The screen takes the monitor's shape, 2560 / 1440 x 1080 = 1920, while the 608 asked for is
    // only saved for the window.
    EXPECT_EQ(Screen::Width(), 1920);
    EXPECT_EQ(Screen::Height(), 1080);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("screen_width"), 608);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("resolution_index"), 1);
    EXPECT_EQ(manager->SavedScreenWidth(), 608);
}

TEST_F(ResolutionChangeTest, ChangesWithoutALiveManagerEndQuietly)
{
    engine::Object::DestroyImmediate(manager->GetGameObject().Get());
    // Counted after the destruction, so that only entries made by the two changes could alter it.
    int errorsBefore = log.Count(LogType::Error) + log.Count(LogType::Exception);
    Launch(ResolutionManager::SetFullScreen(true));
    EXPECT_TRUE(Last().done);
    Launch(ResolutionManager::SetResolutionAsync(405, 720, 0));
    EXPECT_TRUE(Last().done);
    // Neither call may bring a new manager into being.
    EXPECT_FALSE(Singleton<ResolutionManager>::TryGetInstance(true));
    EXPECT_FALSE(Screen::PendingRequest().has_value());
    EXPECT_TRUE(game->IsEnabled());
    EXPECT_EQ(log.Count(LogType::Error) + log.Count(LogType::Exception), errorsBefore);
}

TEST_F(ResolutionChangeTest, ChangesWhileQuittingEndQuietly)
{
    TheEngine().Quit();
    Launch(ResolutionManager::SetFullScreen(true));
    // No frame is run after quitting, so both changes have to end inside Launch().
    EXPECT_TRUE(Last().done);
    Launch(ResolutionManager::SetResolutionAsync(405, 720, 0));
    EXPECT_TRUE(Last().done);
    EXPECT_FALSE(Screen::PendingRequest().has_value());
    EXPECT_EQ(notified, 0);
}

// Uses the base fixture, because the derived one starts a desktop manager in its SetUp().
TEST_F(ResolutionManagerTest, FullScreenOnAPhoneOnlyWarns)
{
    Use("phone", false);
    Start();
    Outcome outcome;
    engine::FireAndForget(Observe(ResolutionManager::SetFullScreen(false), &outcome));
    EXPECT_TRUE(outcome.done);
    EXPECT_TRUE(
        log.Contains(LogType::Warning, "SetFullScreen: Not a standalone platform, skipping fullscreen change."));
    // The phone is full screen from the start, and the request to leave that state has no effect.
    EXPECT_TRUE(Screen::FullScreen());
}

} // namespace
} // namespace GameCore::test
