/*
 * Drives the patch menu through the calls a patch flow makes on it and checks what reaches the
 * screen. A PatchScreenWorld supplies the menu, the dialog, the support form, the asset memory and
 * the log, and its recording setters keep the last value written to each named attribute. Tests
 * call the menu, press dialog buttons with Click and move time on with Tick, since waits and
 * hand-overs end only as frames pass. Templates have to be registered before the completion call
 * that loads them. Results are read from the setters, the log, the opened addresses, the quit
 * request and the objects left in the scene.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "Scripts/UI/PatchMenu.h"
#include "ScriptsGameCore/Common/Configs.h"
#include "ScriptsGameCore/Support/SupportView.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/async/FireAndForget.h"
#include "engine/json/Json.h"
#include "tests/Scripts/UI/PatchScreenWorld.h"

namespace GameCore {

// Gives the tests read access to the menu's count of timer starts, on which the once-per-download
// check rests.
struct PatchMenuTestPeer {
    static int TimerStarts(const PatchMenu& menu) { return menu._downloadTimerStarts; }
};

namespace test {
namespace {

using engine::LogType;
using engine::Ref;

// The initializer template the hand-over loads: one object that names itself when it wakes.
engine::json::Json InitializerDocument()
{
    // Instantiated searches for this name, so the two have to change together.
    return engine::json::Json::parse(R"({"id": 1, "name": "GameInitializer"})");
}

// The menu is made in the constructor, so each test body starts with a fresh world and a menu in
// it.
class PatchMenuTest : public ::testing::Test {
protected:
    PatchMenuTest() { world.MakeMenu(); }

    RecordingSetter& Dialog(const std::string& key) { return world.Attribute("Dialog", key); }
    RecordingSetter& Menu(const std::string& key) { return world.Attribute("Menu", key); }

    // The screen's own input, as the launch scene has it.
    Ref<engine::ui::EventSystem> MakeEventSystem()
    {
        return engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    }

    // A copy of the initializer is in the scene.
    static bool Instantiated()
    {
        // The prefix match also accepts a copy whose name has something added after the template's
        // name.
        for (const auto& transform : engine::FindObjectsOfType<engine::Transform>())
            if (transform->GetGameObject()->GetName().starts_with("GameInitializer"))
                return true;
        return false;
    }

    PatchScreenWorld world;
};

// Texts that show the key and the exact value each prompt resolves.
const std::map<std::string, std::string> kTexts = {
    {"STR_DOWNLOAD_SIZE", "MiB {0:F10}"},
    {"STR_DOWNLOAD_SIZE_S", "KiB {0:F10}"},
    {"STR_UPDATING_BUNDLES", "{0:F2}/{1:F2}"},
    {"STR_PATCH_FAIL_AND_QUIT", "failed, quit"},
    {"STR_PATCH_SUCCESS_AND_QUIT", "patched, quit"},
};

// Sizes below 1048576 bytes use the KiB text and larger ones the MiB text. 1048575 / 1024 gives
// 1023.9990234375, while one byte more gives exactly 1 MiB. Ten decimals make a rounding change
// visible: 2^40 + 1 becomes 2^40 as a float, and divided by 2^20 that is 1048576.
TEST_F(PatchMenuTest, TheDownloadPromptTellsKiBFromMiBAtExactlyOneMiB)
{
    world.UseStrings(kTexts);
    const struct {
        std::int64_t bytes;
        const char* text;
    } rows[] = {
        {1048575, "KiB 1023.9990234375"},
        {1048576, "MiB 1.0000000000"},
        {0, "KiB 0.0000000000"},
        {1536, "KiB 1.5000000000"},
        {5 * 1048576 + 524288, "MiB 5.5000000000"},
        // A float has 24 bits: the size is rounded to one before it is scaled.
        {(std::int64_t {1} << 40) + 1, "MiB 1048576.0000000000"},
    };
    for (const auto& row : rows) {
        // Adds the byte count to a failure message, so the failing row can be told from the
        // others.
        SCOPED_TRACE(row.bytes);
        world.menu->OnPromptDownload(row.bytes);
        EXPECT_EQ(Dialog("message").variables["0"], row.text);
        EXPECT_EQ(Dialog("confirmText").text, "STR_CONFIRM_DOWNLOAD");
        EXPECT_EQ(Dialog("cancelText").text, "STR_CANCEL_DOWNLOAD");
        EXPECT_EQ(Dialog("showCancelButton").flag, true);
    }
}

TEST_F(PatchMenuTest, TheStatusIsResolvedAgainOnlyWhenAShownValueChanges)
{
    world.UseStrings(kTexts);
    world.menu->OnPatchStateChanged(EPatchingStatus::UpdatingBundles);
    world.Tick();
    RecordingSetter& status = Menu("status");
    // No progress event has come yet, so both amounts are zero.
    EXPECT_EQ(status.variables["0"], "0.00/0.00");
    // Later checks compare with this count, so writes made while the status was first shown do not
    // matter.
    const int writes = status.variableWrites;

    world.menu->OnDownloadProgress(0, 2097152, 0);
    world.menu->OnDownloadProgress(0, 2097152, 0);
    // 2097152 / 1048576 is 2.00, so the text changes once, on the first of the two equal events.
    EXPECT_EQ(status.variables["0"], "0.00/2.00");
    EXPECT_EQ(status.variableWrites, writes + 1) << "the second event shows the same values";
    // The same byte counts with another fraction: only the bar moves.
    world.menu->OnDownloadProgress(0, 2097152, 0.25f);
    EXPECT_EQ(status.variableWrites, writes + 1);
    // Quarters and halves are exact in binary, so the floats can be compared with ==.
    EXPECT_EQ(Menu("progress").number, 0.25f);
    world.menu->OnDownloadProgress(1048576, 2097152, 0.5f);
    EXPECT_EQ(status.variables["0"], "1.00/2.00");
    // 1048576 bytes turn the first amount into 1.00, which brings the second and last extra write.
    EXPECT_EQ(status.variableWrites, writes + 2);
    EXPECT_EQ(Menu("progress").number, 0.5f);
}

TEST_F(PatchMenuTest, TheDownloadTimerStartsOncePerDownloadNotOnEveryProgressEvent)
{
    world.UseStrings(kTexts);
    world.menu->OnPatchStateChanged(EPatchingStatus::UpdatingBundles);
    for (int i = 0; i < 5; ++i)
        world.menu->OnDownloadProgress(static_cast<float>(i * 1048576), 8388608, i / 8.0f);
    // The five events run from 0 to 4 MiB of 8 MiB, and only the first of them may start the
    // timer.
    EXPECT_EQ(PatchMenuTestPeer::TimerStarts(*world.menu), 1);

    // A retry is a download of its own (the status stays UpdatingBundles).
    world.menu->OnPromptDownloadInterrupted();
    // Confirming the interruption prompt is the retry. The progress after it begins at 0 again,
    // and its two events add one start, which makes 2.
    world.Click("Dialog", "btnConfirm");
    world.menu->OnDownloadProgress(0, 8388608, 0);
    world.menu->OnDownloadProgress(1048576, 8388608, 0.125f);
    EXPECT_EQ(PatchMenuTestPeer::TimerStarts(*world.menu), 2);
}

TEST_F(PatchMenuTest, CompletedFillsTheBarEvenWhenNothingWasDownloaded)
{
    // No progress event comes before this, so the full bar can only come from the status itself.
    world.menu->OnPatchStateChanged(EPatchingStatus::Completed);
    EXPECT_EQ(Menu("progress").number, 1.0f);
}

TEST_F(PatchMenuTest, TheStatusLineShowsNothingUntilTheFirstChange)
{
    world.UseStrings(kTexts);
    world.Tick(3);
    // Asks with count because indexing a missing key would insert it and hide whether anything was
    // written.
    EXPECT_FALSE(Menu("status").variables.count("0"));
    EXPECT_EQ(Menu("progress").number, 0.0f);
}

TEST_F(PatchMenuTest, ARebootNoticeOffersOnlyToQuitAndShowsNoErrorText)
{
    world.UseStrings(kTexts);
    // The last argument asks for a reboot. The error text carries a marker word, so the check
    // below can tell whether any of it leaks into the message.
    world.menu->OnPatchComplete(false, std::string("catalog reload failed: secret detail"), true);
    ASSERT_TRUE(world.DialogShown());
    EXPECT_EQ(Dialog("message").variables["0"], "failed, quit");
    EXPECT_EQ(Dialog("title").text, "STR_NOTICE");
    EXPECT_EQ(Dialog("confirmText").text, "STR_QUIT_GAME");
    EXPECT_EQ(Dialog("showConfirmButton").flag, true);
    EXPECT_EQ(Dialog("showCancelButton").flag, false);
    EXPECT_EQ(Dialog("message").variables["0"].find("secret"), std::string::npos);
    // With a reboot pending the game must not be entered, as the only way on is to quit.
    EXPECT_FALSE(world.log.Contains(LogType::Log, "EnterGame")) << "no hand-over";

    world.Click("Dialog", "btnConfirm");
    // The quit request is looked for only after a frame has followed the press.
    world.Tick();
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(PatchMenuTest, ACompletionWithoutRebootEntersTheGameWhateverItsSuccess)
{
    // The hand-over loads this address, so without the document the test would end in the failure
    // dialog instead.
    world.memory->AddTemplateDocument(PatchMenu::kGameInitializerAddress, InitializerDocument());
    // Success is false but no reboot is asked for, and that second value alone decides that the
    // game is entered.
    world.menu->OnPatchComplete(false, std::string("download failed"), false);
    world.Tick(3);
    EXPECT_TRUE(world.log.Contains(LogType::Log, "EnterGame"));
    EXPECT_TRUE(Instantiated());
    EXPECT_FALSE(world.DialogShown());
}

TEST_F(PatchMenuTest, TheForcedUpdateOpensTheStorePageOfTheRunningPlatformOnEveryPress)
{
    world.menu->OnPromptForceUpdate(std::string("Version 2 is out."));
    ASSERT_TRUE(world.DialogShown());
    EXPECT_EQ(Dialog("title").text, "STR_ANNOUNCEMENT");
    EXPECT_EQ(Dialog("announcement").variables["0"], "Version 2 is out.");
    EXPECT_EQ(Dialog("confirmText").text, "STR_CONFIRM_DOWNLOAD");
    EXPECT_EQ(Dialog("showCancelButton").flag, false);

    // Each press is followed by 30 frames, time enough for a dialog that wrongly closes to be gone
    // before the second press.
    world.Click("Dialog", "btnConfirm");
    world.Tick(30);
    world.Click("Dialog", "btnConfirm");
    world.Tick(30);
    EXPECT_TRUE(world.DialogShown()) << "the dialog stays";
    const auto& urls = engine::Application::OpenedUrls();
    // The size is asserted first so that the two index reads below stay in range.
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0], Configs::DOWNLOAD_APP_URL_DESKTOP());
    EXPECT_EQ(urls[1], Configs::DOWNLOAD_APP_URL_DESKTOP());
}

// Uses no fixture because each row needs a world of its own, built for that platform. Windows and
// macOS share the desktop page.
TEST(PatchMenuStoreTest, EachPlatformGetsItsOwnStorePage)
{
    const struct {
        engine::RuntimePlatform platform;
        const std::string& (*url)();
    } rows[] = {
        {engine::RuntimePlatform::Android, &Configs::DOWNLOAD_APP_URL_ANDROID},
        {engine::RuntimePlatform::IPhonePlayer, &Configs::DOWNLOAD_APP_URL_IOS},
        {engine::RuntimePlatform::WindowsPlayer, &Configs::DOWNLOAD_APP_URL_DESKTOP},
        {engine::RuntimePlatform::OSXPlayer, &Configs::DOWNLOAD_APP_URL_DESKTOP},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(engine::RuntimePlatformName(row.platform));
        PatchScreenWorld world(row.platform);
        EXPECT_EQ(PatchMenu::StoreUrlForRunningPlatform(), row.url());
        // Without this, two empty addresses would count as a match.
        EXPECT_FALSE(row.url().empty());
    }
}

TEST_F(PatchMenuTest, AForcedUpdateWithoutAnnouncementIsANoticeWithTheStoreButtonOnly)
{
    // An empty announcement switches the dialog to its notice form; the button still leads to the
    // store, so its label stays the same.
    world.menu->OnPromptForceUpdate(std::string());
    EXPECT_EQ(Dialog("showNotice").flag, true);
    EXPECT_EQ(Dialog("showCancelButton").flag, false);
    EXPECT_EQ(Dialog("confirmText").text, "STR_CONFIRM_DOWNLOAD");
}

TEST_F(PatchMenuTest, ThePromptHiddenForTheSupportFormComesBackWhenTheFormCloses)
{
    world.menu->OnPromptDownloadInterrupted();
    world.Tick(5);
    ASSERT_TRUE(world.DialogShown());
    world.menu->OpenSupport();
    // Checked before any Tick, so the prompt has to be hidden within the OpenSupport call itself.
    EXPECT_FALSE(world.DialogShown()) << "hidden at once";
    EXPECT_TRUE(world.support->GetGameObject()->ActiveSelf());
    world.Tick(30);
    EXPECT_FALSE(world.DialogShown());

    world.support->GetGameObject()->SetActive(false);
    // The menu notices the closed form only as frames run, so the prompt is back after a Tick and
    // not right at SetActive.
    world.Tick(2);
    EXPECT_TRUE(world.DialogShown()) << "the prompt is not lost";
    // The retry label shows that the same interruption prompt returned and not another one.
    EXPECT_EQ(Dialog("confirmText").text, "STR_RETRY");
}

TEST_F(PatchMenuTest, TheAnnouncementWaitsForItsAnswerEvenWhileTheSupportFormHidesIt)
{
    // The flow's wait, as a task of its own.
    engine::Task<void> wait = world.menu->OnShowAnnouncement("News");
    bool ended = false;
    // The task and the flag are passed as parameters, so the coroutine frame keeps them across its
    // suspension. The flag points at a local of the test, which must outlive the coroutine's write
    // to it.
    auto watch = [](engine::Task<void> task, bool* flag) -> engine::Task<void> {
        co_await std::move(task);
        *flag = true;
    };
    engine::FireAndForget(watch(std::move(wait), &ended));
    world.Tick(5);
    world.menu->OpenSupport();
    world.Tick(30);
    EXPECT_FALSE(ended) << "hidden for the support form is no answer";
    // Closing the form brings the announcement back but does not answer it; only the button press
    // below ends the wait.
    world.support->GetGameObject()->SetActive(false);
    world.Tick(3);
    ASSERT_TRUE(world.DialogShown());
    world.Click("Dialog", "btnConfirm");
    world.Tick(3);
    EXPECT_TRUE(ended);
}

TEST_F(PatchMenuTest, TheHandOverWaitsWhileTheSupportFormIsOpenTestingEveryHalfSecond)
{
    world.memory->AddTemplateDocument(PatchMenu::kGameInitializerAddress, InitializerDocument());
    // The form has to be open before the completion call, or the hand-over would go ahead at once.
    world.support->GetGameObject()->SetActive(true);
    world.menu->OnPatchComplete(true, std::nullopt, false);
    // 60 frames of 0.1 s make 6 s, or about twelve tests of the form, all of which find it open.
    world.Tick(60, 0.1f);
    EXPECT_FALSE(Menu("show_support").flag.has_value()) << "still waiting after 6 s";
    EXPECT_FALSE(Instantiated());

    world.support->GetGameObject()->SetActive(false);
    // Four frames add 0.4 s, which is still short of the next half-second test.
    world.Tick(4, 0.1f);
    EXPECT_FALSE(Menu("show_support").flag.has_value()) << "the next test is at most 0.5 s away";
    // Two more frames make 0.6 s since the form closed, so one test must have fallen in between.
    // The support button's flag turning false marks the start of the hand-over.
    world.Tick(2, 0.1f);
    EXPECT_EQ(Menu("show_support").flag, false);
}

TEST_F(PatchMenuTest, TheScreensInputGoesOnlyOnceTheInitializerIsThere)
{
    Ref<engine::ui::EventSystem> input = MakeEventSystem();
    world.memory->AddTemplateDocument(PatchMenu::kGameInitializerAddress, InitializerDocument());
    // Hold keeps the load pending until Finish or Fail, which lets the test look at the screen in
    // between.
    world.memory->Hold(PatchMenu::kGameInitializerAddress);
    world.menu->OnPatchComplete(true, std::nullopt, false);
    world.Tick(10);
    EXPECT_TRUE(input) << "the load has not ended: the screen keeps its input";

    world.memory->Finish(PatchMenu::kGameInitializerAddress);
    world.Tick(3);
    // The reference turns false once the event system is destroyed, and by then the initializer is
    // in the scene to take over.
    EXPECT_FALSE(input);
    EXPECT_TRUE(Instantiated());
    EXPECT_EQ(world.log.Count(LogType::Exception), 0);

    // The template stays loaded until the menu closes.
    world.menu->OnClose();
    // Closing a second time must get through without an error, though the first call has already
    // run.
    world.menu->OnClose();
}

TEST_F(PatchMenuTest, AnInitializerThatFailsToLoadIsLoggedAndTheDialogOffersToQuit)
{
    Ref<engine::ui::EventSystem> input = MakeEventSystem();
    world.memory->AddTemplateDocument(PatchMenu::kGameInitializerAddress, InitializerDocument());
    world.memory->Hold(PatchMenu::kGameInitializerAddress);
    world.menu->OnPatchComplete(true, std::nullopt, false);
    world.Tick(2);
    // Ends the held load with an error, after the hand-over has begun to wait for it.
    world.memory->Fail(PatchMenu::kGameInitializerAddress, "the bundle is damaged");
    world.Tick(3);

    EXPECT_EQ(world.log.Count(LogType::Exception), 1);
    // Had the old input been removed before the load ended, no button of the dialog could be
    // pressed.
    EXPECT_TRUE(input) << "the player can still press the quit button";
    ASSERT_TRUE(world.DialogShown());
    EXPECT_EQ(Dialog("confirmText").text, "STR_QUIT_GAME");
    EXPECT_EQ(Dialog("showCancelButton").flag, false);
    world.Click("Dialog", "btnConfirm");
    world.Tick();
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(PatchMenuTest, AMissingInitializerIsReportedTheSameWay)
{
    // No template is registered here, so the load fails by itself, with neither Hold nor Fail.
    world.menu->OnPatchComplete(true, std::nullopt, false);
    world.Tick(5);
    EXPECT_EQ(world.log.Count(LogType::Exception), 1);
    EXPECT_TRUE(world.DialogShown());
}

TEST_F(PatchMenuTest, APromptAnsweredAfterTheMenuIsGoneCallsNothingOnIt)
{
    world.menu->OnPromptDownload(2 * 1048576);
    // The dialog is not part of the menu's object and outlives it, still holding the answer that
    // the menu was waiting for.
    engine::Object::Destroy(world.menu->GetGameObject().Get());
    world.Tick();
    // Makes sure that the menu is really gone; otherwise the press below would test nothing.
    ASSERT_FALSE(world.menu);
    world.Click("Dialog", "btnConfirm");
    world.Tick(30);
    EXPECT_FALSE(world.DialogShown()) << "the dialog still closes";
    EXPECT_EQ(world.log.Count(LogType::Exception), 0);
}

TEST_F(PatchMenuTest, MissingEntriesAndHugeOrControlFilledAnnouncementsLeaveTheScreenWorking)
{
    // Takes away the texts, so each lookup made from here on misses.
    world.UseStrings({});
    world.menu->OnPatchStateChanged(EPatchingStatus::UpdatingBundles);
    world.menu->OnDownloadProgress(1048576, 2097152, 0.5f);
    world.menu->OnPromptDownloadInterrupted();
    EXPECT_EQ(Dialog("message").variables["0"], "") << "a missing entry shows nothing";
    // The bar does not depend on the texts and still follows the fraction.
    EXPECT_EQ(Menu("progress").number, 0.5f);
    world.Click("Dialog", "btnCancel");
    world.Tick(3);
    EXPECT_FALSE(world.DialogShown());

    // The announcement reaches the dialog as it came (the terminal cleans what it shows).
    const std::string huge = "\x1b[2J\x07" + std::string(4 * 1024 * 1024, 'a');
    world.menu->OnPromptForceUpdate(huge);
    // Five control and escape characters plus 4194304 letters make 4194309, so equal sizes show
    // that nothing was cut off or stripped.
    EXPECT_EQ(Dialog("announcement").variables["0"].size(), huge.size());
    world.Click("Dialog", "btnConfirm");
    // This is the forced update's dialog, which stays after a press, even with such a text in it.
    EXPECT_TRUE(world.DialogShown());
    EXPECT_EQ(world.log.Count(LogType::Exception), 0);
}

TEST_F(PatchMenuTest, AnUnknownStatusFailsAsOutOfRange)
{
    // The cast makes a number that no status has. If the enum ever grows to include 7, this test
    // needs another value.
    EXPECT_THROW(world.menu->OnPatchStateChanged(static_cast<EPatchingStatus>(7)), std::out_of_range);
}

} // namespace
} // namespace test
} // namespace GameCore
