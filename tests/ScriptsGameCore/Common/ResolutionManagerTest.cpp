/*
 * Checks how ResolutionManager turns a screen size into a game view, lays a canvas out for it,
 * tells listeners and picks the window size at start-up. Each test begins with Use, since the
 * screen model it sets is what the later calls work from. Some tests pass the result of
 * CalcResolutionInfo straight to UpdateUIRect; others start the manager, which publishes a layout
 * through Current, and replace it with UpdateResolutionInfoForRuntime. Screen, PlayerPrefs and the
 * singleton are reached through static calls, so the two start-up tables destroy their manager
 * after each row. Where state alone cannot show which path ran, the recorded log does.
 */
#include "ScriptsGameCore/Common/ResolutionManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ResolutionFixture.h"
#include "engine/async/FireAndForget.h"
#include "engine/async/OperationCanceledError.h"
#include "engine/camera/Camera.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/screen/Screen.h"
#include "engine/ui/CanvasScaler.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace GameCore::test {
namespace {

// ---- Game view, safe area and layout --------------------------------------------------------------

struct LayoutCase {
    const char* name;
    const char* model;
    // viewX and viewWidth are fractions of the screen width. match is the canvas scaler's balance:
    // 0 fits the canvas to the width, 1 to the height.
    float viewX, viewWidth, aspect, match;
    bool barsActive;
};

TEST_F(ResolutionManagerTest, GameViewAndLayoutOfTheThreeScreenShapes)
{
    // The expected aspect is 1080 / 1920 = 0.5625. A screen that narrow or narrower keeps its full
    // width; a wider one gets a centred band. For 1920x1080 the band is 0.5625 / 1.7778 = 0.3164
    // of the width, and x is half of the rest, (1 - 0.3164) / 2 = 0.3418. Exact equality matches
    // height, as a wide screen does, hence the 1 in the first row.
    const LayoutCase cases[] = {
        {"portrait design size", "1080x1920", 0, 1, 0.5625f, 1, false},
        {"tall phone", "1080x2400", 0, 1, 0.45f, 0, false},
        {"landscape window", "1920x1080", 0.341796875f, 0.31640625f, 0.5625f, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Use(c.model, true);
        TestUiManager ui;
        auto info = ResolutionManager::CalcResolutionInfo(ResolutionManager::BASE_SCREEN_ASPECT);
        EXPECT_NEAR(info->gameViewRect.x, c.viewX, kTol);
        EXPECT_NEAR(info->gameViewRect.width, c.viewWidth, kTol);
        EXPECT_EQ(info->gameViewRect.y, 0);
        EXPECT_EQ(info->gameViewRect.height, 1);
        EXPECT_NEAR(info->gameViewAspect, c.aspect, kTol);
        ExpectVec(info->gameViewMin, {c.viewX, 0});
        ExpectVec(info->gameViewMax, {c.viewX + c.viewWidth, 1});

        ResolutionManager::UpdateUIRect(ui, info);
        EXPECT_EQ(ui.Match(), c.match);
        // The anchors carry the whole placement, so both offsets have to be zero; a leftover
        // offset would push the view root's edges away from the computed game view.
        ExpectVec(ui.viewRoot->AnchorMin(), info->gameViewMin);
        ExpectVec(ui.viewRoot->AnchorMax(), info->gameViewMax);
        ExpectVec(ui.viewRoot->OffsetMin(), {0, 0});
        ExpectVec(ui.viewRoot->OffsetMax(), {0, 0});
        EXPECT_EQ(ui.left->GetGameObject()->ActiveSelf(), c.barsActive);
        EXPECT_EQ(ui.right->GetGameObject()->ActiveSelf(), c.barsActive);
    }
}

TEST_F(ResolutionManagerTest, LandscapeViewRootCoversTheBandInCanvasUnits)
{
    Use("1920x1080", true);
    TestUiManager ui;
    ResolutionManager::UpdateUIRect(ui, ResolutionManager::CalcResolutionInfo(0.5625f));
    // The canvas matches height: 1080 pixels are 1920 units, so the band of 607.5 pixels is 1080 units.
    EXPECT_NEAR(ui.viewRoot->GetRect().width, 1080, 1e-2);
    EXPECT_NEAR(ui.viewRoot->GetRect().height, 1920, 1e-2);
    auto corners = ui.viewRoot->GetWorldCorners();
    // World corners are in screen pixels: the left edge is 0.341796875 * 1920 = 656.25, and adding
    // the band's 607.5 gives 1263.75 for the right edge.
    EXPECT_NEAR(corners[0].x, 656.25, 1e-2);
    EXPECT_NEAR(corners[2].x, 1263.75, 1e-2);
    EXPECT_NEAR(ui.left->GetRect().width, ui.right->GetRect().width, 1e-3);
    // The bars take what the band leaves free: the left one ends at 0.3418 and the right one
    // starts at 0.3418 + 0.3164 = 0.6582, both logged with two decimals.
    EXPECT_TRUE(log.Contains(
        LogType::Log, "UpdateBorderSize: left=(0.00, 0.00)-(0.34, 1.00), right=(0.66, 0.00)-(1.00, 1.00)"));
}

TEST_F(ResolutionManagerTest, SafeAreaOfANotchedPhoneAndOfAWideWindow)
{
    Use("phone", false);
    auto phone = ResolutionManager::CalcResolutionInfo(0.5625f);
    ExpectVec(phone->safeAreaMin, {0, 0});
    // 2300 of the 2400 pixel rows are usable, which is 0.9583 and appears as 0.96 in the log. The
    // game view fills this screen, so no conversion shows here.
    ExpectVec(phone->safeAreaMax, {1, 2300.0f / 2400.0f});
    EXPECT_TRUE(log.Contains(LogType::Log,
        "SafeArea calculated: min=(0.00, 0.00), max=(1.00, 0.96), gameViewRect=(x:0.00, y:0.00, width:1.00, "
        "height:1.00)"));

    Use("1920x1080", true);
    auto wide = ResolutionManager::CalcResolutionInfo(0.5625f);
    // Safe-area values are relative to the game view, not to the screen: the band starts at 0.3418
    // of the screen width, yet its minimum is 0.
    ExpectVec(wide->safeAreaMin, {0, 0});
    ExpectVec(wide->safeAreaMax, {1, 1});
}

TEST_F(ResolutionManagerTest, ASafeAreaOutsideTheGameViewNeverTurnsInsideOut)
{
    // A landscape panel whose left 700 pixels are unusable: the safe area starts right of the band.
    Use("1920x1080,insets=1300:0:0:0", true);
    // The band ends at pixel 1263.75, short of the inset of 1300, so the two areas do not overlap.
    // The result is then the whole game view, (0, 0) to (1, 1), instead of a minimum beyond the
    // maximum.
    auto info = ResolutionManager::CalcResolutionInfo(0.5625f);
    EXPECT_LE(info->safeAreaMin.x, info->safeAreaMax.x);
    EXPECT_LE(info->safeAreaMin.y, info->safeAreaMax.y);
    ExpectVec(info->safeAreaMin, {0, 0});
    ExpectVec(info->safeAreaMax, {1, 1});
}

TEST_F(ResolutionManagerTest, AZeroScreenKeepsThePreviousLayout)
{
    Use("phone", false);
    auto manager = Start();
    ASSERT_TRUE(ResolutionManager::IsInited());
    // Kept to compare identity later: a kept layout is the same info object, not an equal copy.
    auto before = manager->Current();
    int notified = 0;
    manager->AddResolutionChangedCallback([&] { ++notified; });

    Screen::ResizeWindow(0, 0);
    // The world map's aspect differs from 9:16, so a new layout is asked for.
    manager->UpdateResolutionInfoForRuntime(false);
    auto after = manager->Current();
    EXPECT_EQ(after, before);
    // A size of 0x0 would make the aspect 0 / 0, and a NaN that got published would spread into
    // the anchors of every later layout.
    EXPECT_FALSE(std::isnan(after->screenAspect));
    EXPECT_TRUE(
        log.Contains(LogType::Warning, "CalcResolutionInfo: screen 0x0 has no area; the previous layout is kept."));

    // Without a published layout the info is the whole screen as game view, not NaN.
    auto fresh = ResolutionManager::CalcResolutionInfo(0.5625f);
    EXPECT_EQ(fresh, before);
    manager->UpdateResolutionInfoForRuntime(true);
    // The count covers both runtime updates made on the zero screen; together they notify once.
    EXPECT_EQ(notified, 1);
}

TEST_F(ResolutionManagerTest, AZeroScreenBeforeAnyLayoutGivesTheWholeView)
{
    Use("desktop", true);
    Screen::ResizeWindow(0, 0);
    auto info = ResolutionManager::CalcResolutionInfo();
    ExpectVec(info->gameViewMin, {0, 0});
    ExpectVec(info->gameViewMax, {1, 1});
    // With neither a usable size nor an earlier layout to fall back on, the base aspect stands in
    // for 0 / 0.
    EXPECT_EQ(info->screenAspect, 0.5625f);
}

TEST_F(ResolutionManagerTest, UpdateUIRectWithoutInfoBeforeReadinessLeavesTheCanvasAlone)
{
    Use("1920x1080", true);
    TestUiManager ui;
    // Without an info argument the published layout is used, and there is none before the manager
    // is ready. The values below are the canvas's starting ones; a real layout of this screen
    // would have set match to 1 and the left anchor to 0.3418.
    ResolutionManager::UpdateUIRect(ui);
    EXPECT_TRUE(log.Contains(
        LogType::Warning, "UpdateUIRect: ResolutionManager is not valid or not inited, cannot update UI rect."));
    ExpectVec(ui.viewRoot->AnchorMin(), {0, 0});
    ExpectVec(ui.viewRoot->AnchorMax(), {1, 1});
    EXPECT_EQ(ui.Match(), 0.5f);
    EXPECT_TRUE(ui.left->GetGameObject()->ActiveSelf());
}

TEST_F(ResolutionManagerTest, MissingLayoutPiecesAreReportedAndTheRestIsLaidOut)
{
    Use("1920x1080", true);
    TestUiManager ui;
    // Removing one bar and the scaler shows that each missing piece costs only its own step. The
    // view root's anchors are still set, as the last check confirms.
    engine::Object::DestroyImmediate(ui.right->GetGameObject().Get());
    engine::Object::DestroyImmediate(ui.canvas->GetComponent<engine::ui::CanvasScaler>().Get());
    ResolutionManager::UpdateUIRect(ui, ResolutionManager::CalcResolutionInfo(0.5625f));
    EXPECT_TRUE(log.Contains(LogType::Warning, "UpdateUIRect: no canvas scaler under the canvas root."));
    EXPECT_TRUE(log.Contains(LogType::Warning, "UpdateBorderSize: the border root lacks border_left or border_right."));
    EXPECT_NEAR(ui.viewRoot->AnchorMin().x, 0.341796875f, kTol);
}

TEST_F(ResolutionManagerTest, CalcWithoutAspectReusesThePublishedOneOnceReady)
{
    Use("phone", false);
    // Before start-up the default is the base aspect. Afterwards it is the aspect of the published
    // layout, here the phone's own 1080 / 2400 = 0.45, so a recalculation does not undo the
    // current choice.
    EXPECT_EQ(ResolutionManager::CalcResolutionInfo()->expectedAspect, 0.5625f);
    auto manager = Start();
    EXPECT_NEAR(manager->Current()->expectedAspect, 0.45f, kTol);
    EXPECT_NEAR(ResolutionManager::CalcResolutionInfo()->expectedAspect, 0.45f, kTol);
}

// ---- Runtime aspect -------------------------------------------------------------------------------

TEST_F(ResolutionManagerTest, PhoneLeavingTheWorldMapReplacesTheLayoutOnce)
{
    Use("phone", false);
    auto manager = Start();
    auto native = manager->Current();
    EXPECT_NEAR(native->gameViewAspect, 0.45f, kTol);
    int notified = 0;
    manager->AddResolutionChangedCallback([&] { ++notified; });

    // The argument tells whether the world map is shown: true asks for the screen's native aspect,
    // false for 9:16. Here 0.45 becomes 0.5625, a change that calls for a new layout. The width
    // stays 1 all the same, because the screen is narrower than 9:16.
    manager->UpdateResolutionInfoForRuntime(false);
    EXPECT_NE(manager->Current(), native);
    EXPECT_EQ(manager->Current()->expectedAspect, 0.5625f);
    EXPECT_NEAR(manager->Current()->gameViewRect.width, 1, kTol);
    EXPECT_EQ(notified, 1);

    auto kept = manager->Current();
    // Asking for the same aspect again is skipped before anything is published, so the info object
    // and the notification count both stay as they were.
    manager->UpdateResolutionInfoForRuntime(false);
    EXPECT_EQ(manager->Current(), kept);
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(log.Contains(LogType::Log, "UpdateResolutionInfo: expectedAspect unchanged, skipping update."));
}

TEST_F(ResolutionManagerTest, TabletLeavingTheWorldMapNarrowsTheGameView)
{
    Use("tablet", false);
    auto manager = Start();
    EXPECT_NEAR(manager->Current()->gameViewRect.width, 1, kTol);
    manager->UpdateResolutionInfoForRuntime(false);
    // A width of 0.75 means a screen aspect of 0.5625 / 0.75 = 0.75, that is 3:4. The free quarter
    // is split evenly, which puts x at 0.125.
    EXPECT_NEAR(manager->Current()->gameViewRect.x, 0.125f, kTol);
    EXPECT_NEAR(manager->Current()->gameViewRect.width, 0.75f, kTol);
}

TEST_F(ResolutionManagerTest, AnAspectWithinOneHundredthCountsAsUnchanged)
{
    // Native aspect 1143 / 2000 = 0.5715, 0.009 away from 9:16.
    Use("1143x2000,fullscreen=true", false);
    auto manager = Start();
    auto published = manager->Current();
    // The difference of 0.009 is under the tolerance of 0.01, so the layout object is kept even
    // though the two aspects are not equal.
    manager->UpdateResolutionInfoForRuntime(false);
    EXPECT_EQ(manager->Current(), published);
}

// ---- Listeners --------------------------------------------------------------------------------------

TEST_F(ResolutionManagerTest, ListenersRunByDescendingPriorityAndRemovalDropsEveryEntry)
{
    Use("phone", false);
    auto manager = Start();
    std::vector<std::string> calls;
    Listener low {&calls, "low"};
    Listener high {&calls, "high"};
    auto lowCallback = engine::Delegate<void()>::Bind(&low, &Listener::Called);
    // The same delegate is added twice on purpose: entries are not merged, and each one is called.
    // The empty delegate at priority 3 must not break the notification that walks past it.
    manager->AddResolutionChangedCallback(lowCallback, 0);
    manager->AddResolutionChangedCallback(engine::Delegate<void()>::Bind(&high, &Listener::Called), 5);
    manager->AddResolutionChangedCallback(lowCallback, 0);
    manager->AddResolutionChangedCallback({}, 3);

    manager->UpdateResolutionInfoForRuntime(false);
    EXPECT_EQ(calls, (std::vector<std::string> {"high", "low", "low"}));

    // Removal goes by equality of target and method: a newly bound delegate matches both entries
    // of low.
    manager->RemoveResolutionChangedCallback(engine::Delegate<void()>::Bind(&low, &Listener::Called));
    calls.clear();
    // Returning to the native aspect is a real change from 0.5625 to 0.45, so the listeners run
    // again and show who is left.
    manager->UpdateResolutionInfoForRuntime(true);
    EXPECT_EQ(calls, (std::vector<std::string> {"high"}));
    // Four entries were added and two removed. The high listener and the empty delegate remain, so
    // an empty one is stored and merely passed over when calling.
    EXPECT_EQ(manager->Callbacks().size(), 2u);
}

TEST_F(ResolutionManagerTest, AListenerThatChangesTheListEndsTheNotificationWithAnError)
{
    Use("phone", false);
    auto manager = Start();
    int later = 0;
    // Priority 5 puts the changing listener first. The list may not be modified while it is being
    // walked, and the error comes before the listener at priority 0 is reached, which keeps later
    // at 0.
    manager->AddResolutionChangedCallback([&] { manager->AddResolutionChangedCallback([] {}); }, 5);
    manager->AddResolutionChangedCallback([&] { ++later; }, 0);
    EXPECT_THROW(manager->UpdateResolutionInfoForRuntime(false), std::logic_error);
    EXPECT_EQ(later, 0);
}

TEST_F(ResolutionManagerTest, AListenerExceptionReachesTheCaller)
{
    Use("phone", false);
    auto manager = Start();
    manager->AddResolutionChangedCallback([] { throw std::runtime_error("listener failed"); });
    // Notification does not swallow what a listener throws; code that triggers an update has to
    // expect it.
    EXPECT_THROW(manager->UpdateResolutionInfoForRuntime(false), std::runtime_error);
}

TEST_F(ResolutionManagerTest, AListenerRegisteredEarlyLaysItselfOutAtTheFirstNotification)
{
    Use("1920x1080,modes=1280x720;1920x1080,window=1280x720", true);
    TestUiManager ui;
    // The instance exists as soon as this returns, but start-up still waits for the window to
    // change from 1280x720. That gap lets a listener register before the first layout is
    // published.
    Singleton<ResolutionManager>::CreateInstanceAsync();
    auto manager = Singleton<ResolutionManager>::TryGetInstance(false);
    ASSERT_FALSE(ResolutionManager::IsInited());
    bool sawReady = false;
    manager->AddResolutionChangedCallback([&] {
        sawReady = ResolutionManager::IsInited();
        // This call has no info argument and so depends on readiness being set before the
        // listeners run. In the other order it would log a warning and lay nothing out, which the
        // warning count below would reveal.
        ResolutionManager::UpdateUIRect(ui);
    });
    // Ten frames bound the loop, so a start-up that never finishes fails the checks instead of
    // hanging the test.
    for (int i = 0; i < 10 && !ResolutionManager::IsInited(); ++i)
        Tick();
    EXPECT_TRUE(sawReady);
    EXPECT_EQ(log.Count(LogType::Warning), 0);
    // The window is 364 x 648, narrower than 9:16 allows for: the game view is the whole window.
    ExpectVec(ui.viewRoot->AnchorMax(), {1, 1});
    EXPECT_EQ(ui.Match(), 0);
}

TEST_F(ResolutionManagerTest, TheEditorLayoutPublishesNothing)
{
    Use("1920x1080", true);
    TestUiManager ui;
    // The layout is calculated and applied to the given UI directly. No manager comes into being,
    // so code that looks for an instance afterwards finds none.
    ResolutionManager::UpdateResolutionInfoForEditor(ui);
    EXPECT_NEAR(ui.viewRoot->AnchorMin().x, 0.341796875f, kTol);
    EXPECT_FALSE(Singleton<ResolutionManager>::TryGetInstance(true));
}

// ---- Start-up ------------------------------------------------------------------------------------

struct DesktopListCase {
    const char* name;
    const char* model;
    // In ascending order of height; defaultIndex points into it.
    std::vector<Vector2> list;
    int defaultIndex;
};

TEST_F(ResolutionManagerTest, DesktopListsFromTheTallestMode)
{
    // Widths are height * 0.5625 with halves rounded to the even number: 648 gives 364.5 and
    // becomes 364, 1080 gives 607.5 and becomes 608, 360 gives 202.5 and becomes 202. The default
    // is the entry at 60% of the tallest mode, such as 1080 * 0.6 = 648 or 2160 * 0.6 = 1296. A
    // mode reported twice adds one entry only.
    const DesktopListCase cases[] = {
        {"tallest 1080", "1920x1080,modes=1280x720;1920x1080;1280x720", {{364, 648}, {405, 720}, {608, 1080}}, 0},
        {"tallest 2160", "3840x2160,modes=1280x720;1920x1080;2560x1440;3840x2160",
            {{405, 720}, {608, 1080}, {729, 1296}, {810, 1440}, {1215, 2160}}, 2},
        {"tallest 600", "800x600,modes=640x480;800x600", {{202, 360}}, 0},
        // No modes reported: the display's own height stands in, never 0.
        {"no modes", "1920x1080,modes=none", {{364, 648}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Use(c.model, true);
        auto manager = Start();
        ASSERT_TRUE(ResolutionManager::IsInited());
        auto list = List(manager);
        ASSERT_EQ(list.size(), c.list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].x, c.list[i].x);
            EXPECT_EQ(list[i].y, c.list[i].y);
        }
        const Vector2 def = c.list[static_cast<std::size_t>(c.defaultIndex)];
        EXPECT_EQ(manager->SavedResolutionIndex(), c.defaultIndex);
        EXPECT_EQ(Screen::Width(), static_cast<int>(def.x));
        EXPECT_EQ(Screen::Height(), static_cast<int>(def.y));
        EXPECT_FALSE(Screen::FullScreen());
        EXPECT_EQ(engine::PlayerPrefs::GetInt("screen_width"), static_cast<int>(def.x));
        EXPECT_EQ(engine::PlayerPrefs::GetInt("screen_height"), static_cast<int>(def.y));
        EXPECT_EQ(engine::PlayerPrefs::GetInt("resolution_index"), c.defaultIndex);
        // The fallback of -1 tells a stored 0 apart from a key that was never written.
        EXPECT_EQ(engine::PlayerPrefs::GetInt("fullscreen", -1), 0);
        // Desktop layouts are 9:16 whatever the window.
        EXPECT_EQ(manager->Current()->expectedAspect, 0.5625f);
        // The next row needs a manager of its own that runs start-up against the new model, so
        // this one has to be gone first.
        engine::Object::DestroyImmediate(manager->GetGameObject().Get());
    }
}

TEST_F(ResolutionManagerTest, StartUpLogsTheListAndTheFrameRate)
{
    Use("1920x1080,modes=1280x720;1920x1080,hz=60000/1001", true);
    Start();
    // 60000 / 1001 is 59.94, and the fraction is cut off, not rounded, so the target is 59.
    EXPECT_EQ(Screen::TargetFrameRate(), 59);
    for (const char* line : {"ResolutionManager Initialize", "Screen refresh rate: 59",
             "CalculateAvailableResolutions: Found 3 resolutions based on BASE_SCREEN_ASPECT (0.562):", "364x648",
             "405x720", "608x1080",
             "InitializeCurrentResolution: Loaded saved resolution: -1x-1, fullscreen: False, index: -1",
             "SaveResolution: Saved resolution 364x648", "SaveFullscreen: Saved fullscreen: False",
             "WaitForResolution: Setting resolution to 364x648, fullscreen: False",
             "InitializeCurrentResolution: No saved resolution, set to max available 364x648, fullscreen: false",
             "ResolutionManager initialized, _isInited = true"})
        EXPECT_TRUE(log.Contains(LogType::Log, line)) << line;
}

TEST_F(ResolutionManagerTest, ARefreshRateThatIsNoRateLeavesThePlatformDefault)
{
    // A zero numerator or denominator gives no usable rate. The target then stays at -1, the
    // platform default, and start-up carries on to readiness.
    for (const char* rate : {"0/0", "60/0", "0"}) {
        SCOPED_TRACE(rate);
        Use(std::string("1920x1080,hz=") + rate, true);
        Start();
        EXPECT_EQ(Screen::TargetFrameRate(), -1);
        EXPECT_TRUE(ResolutionManager::IsInited());
    }
}

struct SavedCase {
    const char* name;
    // An empty optional means the key is not written at all, which is a different case from a
    // stored 0 or negative number.
    std::optional<int> width, height, index, fullscreen;
    int expectWidth, expectHeight;
    bool expectFullScreen;
    int expectIndex;
};

TEST_F(ResolutionManagerTest, SavedPreferencesPresentAbsentAndOutOfRange)
{
    // Monitor 2560 x 1440, tallest mode 2160: list 405x720, 608x1080, 729x1296, 810x1440, 1215x2160.
    const SavedCase cases[] = {
        {"saved window, index beyond the list", 608, 1080, 7, 0, 608, 1080, false, 2},
        {"saved window, valid index", 405, 720, 0, 0, 405, 720, false, 0},
        {"nothing saved", {}, {}, {}, {}, 729, 1296, false, 2},
        {"negative index", 608, 1080, -3, 0, 608, 1080, false, 2},
        {"width 0", 0, 1080, 1, 0, 729, 1296, false, 2},
        {"negative height", 608, -5, 1, 0, 729, 1296, false, 2},
        {"larger than the display", 5000, 9000, 1, 0, 729, 1296, false, 2},
        {"full screen at 1080", 608, 1080, 1, 1, 1920, 1080, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Use("2560x1440,modes=1280x720;1920x1080;2560x1440;3840x2160,window=1280x720", true);
        // Start-up stores what it chose, so preferences of an earlier row would otherwise fill in
        // for the keys this row leaves out.
        engine::PlayerPrefs::DeleteAll();
        if (c.width)
            engine::PlayerPrefs::SetInt("screen_width", *c.width);
        if (c.height)
            engine::PlayerPrefs::SetInt("screen_height", *c.height);
        if (c.index)
            engine::PlayerPrefs::SetInt("resolution_index", *c.index);
        if (c.fullscreen)
            engine::PlayerPrefs::SetInt("fullscreen", *c.fullscreen);
        auto manager = Start();
        ASSERT_TRUE(ResolutionManager::IsInited());
        EXPECT_EQ(Screen::Width(), c.expectWidth);
        EXPECT_EQ(Screen::Height(), c.expectHeight);
        EXPECT_EQ(Screen::FullScreen(), c.expectFullScreen);
        EXPECT_EQ(manager->SavedResolutionIndex(), c.expectIndex);
        EXPECT_GT(manager->Current()->screenAspect, 0);
        engine::Object::DestroyImmediate(manager->GetGameObject().Get());
    }
}

TEST_F(ResolutionManagerTest, PhoneStartsFullScreenAtItsNativeSizeAndWritesNoPreference)
{
    Use("phone", false);
    auto manager = Start();
    ASSERT_TRUE(ResolutionManager::IsInited());
    auto list = List(manager);
    ASSERT_EQ(list.size(), 3u);
    // The phone list runs from largest to smallest and keeps the native aspect: 2400 * 0.45 =
    // 1080, 1440 * 0.45 = 648 and 720 * 0.45 = 324.
    ExpectVec(list[0], {1080, 2400});
    ExpectVec(list[1], {648, 1440});
    ExpectVec(list[2], {324, 720});
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 2400);
    EXPECT_TRUE(Screen::FullScreen());
    // Start-up reaches the save steps on a phone too, but they stop with a warning before writing,
    // so none of the keys may exist.
    for (const char* key : {"screen_width", "screen_height", "resolution_index", "fullscreen"})
        EXPECT_FALSE(engine::PlayerPrefs::HasKey(key)) << key;
    EXPECT_TRUE(log.Contains(LogType::Warning, "SaveResolution: Not a standalone platform, skipping save."));
    EXPECT_TRUE(log.Contains(LogType::Warning, "SaveFullscreen: Not a standalone platform, skipping save."));
    EXPECT_NEAR(manager->Current()->expectedAspect, 0.45f, kTol);
    EXPECT_NEAR(manager->Current()->gameViewRect.width, 1, kTol);
}

TEST_F(ResolutionManagerTest, TheFiveSecondWaitEndsAtTheFirstFrameThatReachesIt)
{
    Use("1920x1080,window=1280x720,settle=never", true);
    Singleton<ResolutionManager>::CreateInstanceAsync();
    // Nine frames of 0.5 seconds make 4.5 seconds, still under the limit; the tenth reaches
    // exactly 5.0. Half a second has an exact binary form, so the sum carries no rounding error
    // that could shift the last frame.
    for (int frame = 1; frame <= 9; ++frame) {
        Tick(1, 0.5f);
        EXPECT_FALSE(ResolutionManager::IsInited()) << frame;
    }
    Tick(1, 0.5f);
    EXPECT_TRUE(ResolutionManager::IsInited());
    // The layout is for the size that is in effect: the starting window.
    auto manager = Singleton<ResolutionManager>::TryGetInstance(false);
    EXPECT_EQ(manager->Current()->screenWidth, 1280);
    EXPECT_TRUE(log.Contains(LogType::Log, "WaitForResolution: Resolution set to 1280x720 in 5.000 seconds"));
}

TEST_F(ResolutionManagerTest, ASizeAlreadyInEffectNeedsNoFrame)
{
    Use("1920x1080,modes=1280x720;1920x1080,window=364x648", true);
    Singleton<ResolutionManager>::CreateInstanceAsync();
    // The starting window already has the default size of 364x648, so the wait is over before the
    // first Tick.
    EXPECT_TRUE(ResolutionManager::IsInited());
}

TEST_F(ResolutionManagerTest, AListenerExceptionEndsTheStartUpAfterReadiness)
{
    Use("1920x1080,modes=1280x720;1920x1080,settle=0", true);
    auto object = engine::GameObject::Create("manager");
    // Start-up begins when the object becomes active. Keeping it inactive leaves time to register
    // a listener, and with settle=0 the whole routine then runs inside SetActive(true) without a
    // Tick.
    object->SetActive(false);
    auto manager = object->AddComponent<ResolutionManager>();
    manager->AddResolutionChangedCallback([] { throw std::runtime_error("listener failed"); });
    object->SetActive(true);
    // Readiness is set before the listeners hear of the first layout; the failure ends the routine
    // there and is reported as an exception nobody awaited.
    EXPECT_TRUE(ResolutionManager::IsInited());
    EXPECT_EQ(log.Count(LogType::Exception), 1);
    EXPECT_FALSE(log.Contains(LogType::Log, "ResolutionManager initialized, _isInited = true"));
}

} // namespace
} // namespace GameCore::test
