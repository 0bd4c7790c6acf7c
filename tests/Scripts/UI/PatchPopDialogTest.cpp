/*
 * Drives the patch dialog through its announcement layout, its timed close and the ways a running
 * animation can be cut short. The animation cases show an announcement, move time on with Tick,
 * then check the dialog's active flag and what the recording setters hold. A tick is 1/60 s and
 * both clips last one second, so the frame counts decide on which side of a clip's end a check
 * falls. Closes are started with FireAndForget, so a test sees their end only through the
 * callback's flag and the world's state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/UI/PatchPopDialog.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/async/FireAndForget.h"
#include "tests/Scripts/UI/PatchScreenWorld.h"

namespace GameCore::test {
namespace {

using engine::Ref;

// The clip has no curve bindings, so it moves nothing and only its length matters.
std::shared_ptr<engine::animation::AnimationClip> Clip(const char* name, float seconds)
{
    return std::make_shared<engine::animation::AnimationClip>(
        name, std::vector<engine::animation::CurveBinding> {}, seconds);
}

class PatchPopDialogTest : public ::testing::Test {
protected:
    // The dialog with one-second enter and exit clips on its animation player.
    Ref<PatchPopDialog> AnimatedDialog()
    {
        Ref<PatchPopDialog> dialog = world.MakeDialog();
        dialog->enterAnimClip = Clip("enter", 1);
        dialog->exitAnimClip = Clip("exit", 1);
        dialog->GetGameObject()->AddComponent<engine::animation::AnimationPlayer>();
        // DialogShown reads world.dialog, which MakeDialog does not set; without this line it
        // would answer false throughout.
        world.dialog = dialog;
        return dialog;
    }

    PatchScreenWorld world;
};

TEST_F(PatchPopDialogTest, TheAnnouncementLayoutShowsTheRawTextWithOneButton)
{
    Ref<PatchPopDialog> dialog = world.MakeDialog();
    world.dialog = dialog;
    int clicks = 0;
    dialog->ShowAnnouncement("{0} <b>raw</b>", "STR_PATCH_CONFIRM", [&](PatchPopDialog& shown) {
        EXPECT_EQ(&shown, dialog.Get());
        ++clicks;
    });
    EXPECT_TRUE(world.DialogShown());
    // The recorded flags are optionals, so comparing with false also proves the write: a flag
    // never set holds no value and would fail here.
    EXPECT_EQ(world.Attribute("Dialog", "showNotice").flag, false);
    EXPECT_EQ(world.Attribute("Dialog", "showAnnouncement").flag, true);
    EXPECT_EQ(world.Attribute("Dialog", "title").text, "STR_ANNOUNCEMENT");
    // The text travels as the value of variable "0", not as a format, so its own "{0}" and tags
    // must arrive unchanged.
    EXPECT_EQ(world.Attribute("Dialog", "announcement").variables["0"], "{0} <b>raw</b>");
    EXPECT_EQ(world.Attribute("Dialog", "confirmText").text, "STR_PATCH_CONFIRM");
    EXPECT_EQ(world.Attribute("Dialog", "showConfirmButton").flag, true);
    EXPECT_EQ(world.Attribute("Dialog", "showCancelButton").flag, false);
    world.Click("Dialog", "btnConfirm");
    world.Click("Dialog", "btnConfirm");
    EXPECT_EQ(clicks, 2) << "the dialog itself takes every click; answering once is the menu's rule";
}

TEST_F(PatchPopDialogTest, APromptDuringTheCloseAnimationKeepsTheDialogWithTheNewContent)
{
    Ref<PatchPopDialog> dialog = AnimatedDialog();
    dialog->ShowAnnouncement("first", "STR_PATCH_CONFIRM", nullptr);
    // 70 frames are about 1.17 s, past the end of the enter clip, so only the exit clip is playing
    // when the new prompt comes.
    world.Tick(70);
    bool closed = false;
    engine::FireAndForget(dialog->CloseWithAnim([&] { closed = true; }));
    world.Tick(20);
    ASSERT_TRUE(world.DialogShown()) << "the exit clip is still playing";

    dialog->ShowAnnouncement("second", "STR_PATCH_CONFIRM", nullptr);
    // After the first 20 frames the exit clip had about 40 left, so in these 120 a close still
    // alive would hide the dialog and set the flag.
    world.Tick(120);
    EXPECT_TRUE(world.DialogShown());
    EXPECT_FALSE(closed) << "the cancelled close calls no end callback";
    EXPECT_EQ(world.Attribute("Dialog", "announcement").variables["0"], "second");
    EXPECT_TRUE(dialog->IsShowingPrompt());
}

TEST_F(PatchPopDialogTest, ACloseRunsTheExitClipThenHidesAndCallsBack)
{
    Ref<PatchPopDialog> dialog = AnimatedDialog();
    dialog->ShowAnnouncement("text", "STR_PATCH_CONFIRM", nullptr);
    bool closed = false;
    engine::FireAndForget(dialog->CloseWithAnim([&] { closed = true; }));
    EXPECT_FALSE(dialog->IsShowingPrompt()) << "closing is no prompt any more";
    world.Tick(30);
    EXPECT_TRUE(world.DialogShown());
    // That makes 90 frames, 1.5 s, since the close began. The exit clip fits in that, but enter
    // and exit one after the other would need 2 s, so the close cannot wait for the enter clip to
    // play out.
    world.Tick(60);
    EXPECT_FALSE(world.DialogShown());
    EXPECT_TRUE(closed);
    EXPECT_EQ(world.log.Count(engine::LogType::Exception), 0);
}

TEST_F(PatchPopDialogTest, ADialogDestroyedDuringItsAnimationsIsNotTouchedAgain)
{
    Ref<PatchPopDialog> dialog = AnimatedDialog();
    dialog->ShowAnnouncement("text", "STR_PATCH_CONFIRM", nullptr);
    bool closed = false;
    engine::FireAndForget(dialog->CloseWithAnim([&] { closed = true; }));
    world.Tick(10);
    engine::Object::Destroy(dialog->GetGameObject().Get());
    // 2 s run well past the exit clip's end, so a close that went on after the destruction would
    // show up as a callback or a logged exception.
    world.Tick(120);
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(closed);
    EXPECT_EQ(world.log.Count(engine::LogType::Exception), 0);
}

TEST_F(PatchPopDialogTest, HidingTheDialogEndsItsEnterAnimationQuietly)
{
    Ref<PatchPopDialog> dialog = AnimatedDialog();
    dialog->ShowAnnouncement("text", "STR_PATCH_CONFIRM", nullptr);
    world.Tick(5);
    dialog->GetGameObject()->SetActive(false);
    world.Tick(5);
    // A close afterwards still completes at once: nothing of the enter clip is left waiting.
    bool closed = false;
    // With no exit clip the close has nothing to play, so the callback must run before
    // FireAndForget returns; no tick lies between the call and the check.
    dialog->exitAnimClip = nullptr;
    engine::FireAndForget(dialog->CloseWithAnim([&] { closed = true; }));
    EXPECT_TRUE(closed);
    EXPECT_EQ(world.log.Count(engine::LogType::Exception), 0);
}

} // namespace
} // namespace GameCore::test
