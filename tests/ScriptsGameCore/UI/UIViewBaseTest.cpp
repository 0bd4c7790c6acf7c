/*
 * Drives views through a UITestWorld and checks what opening, closing and their enter and exit
 * clips do to input, to the manager's record and to the journal of hooks. Time moves only when a
 * test calls Tick or Run, so whatever is checked straight after a call must have happened inside
 * that call. The animated tests read progress from three places: the record's isOpened, the touch
 * blocker's active flag and the view's x scale, which ends at 1. Three tests at the end look at a
 * view without a record, at layout and at data binding.
 */
#include <gtest/gtest.h>

#include "UITestWorld.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/async/FireAndForget.h"
#include "engine/core/Time.h"
#include "engine/ui/FlexibleLayout.h"
#include "engine/ui/RectTransform.h"

namespace GameCore {
namespace testing {
namespace {

using engine::LogType;
using Strings = std::vector<std::string>;

// The enter clip animates the scale, so x below 1 means it is still under way and x equal to 1
// means its end pose is shown.
float ScaleX(const engine::Ref<RecordingView>& view) { return view->GetTransform().LocalScale().x; }

TEST(UIViewBaseTest, CloseWithoutAnExitClipClosesAtOnceAndRaisesTheEventTwice)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    auto view = world.Open("A");
    int events = 0;
    view->onCloseEvent = [&] { ++events; };
    // No tick follows, so the record and the view's handle must be gone by the time Close returns.
    view->Close();
    EXPECT_EQ(events, 2) << "by the view, then by the manager";
    EXPECT_FALSE(manager.GetView("A"));
    EXPECT_FALSE(view->InternalHandle());
}

// blockInputTime replaces the wait for the clip: input comes back after 0.5 s of unscaled time
// while the 2-second clip plays on.
TEST(UIViewBaseTest, BlockInputTimeReleasesInputBeforeTheClipEnds)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    // With scaled time stopped, a wait or a clip running on scaled time would never advance, and
    // the checks on isOpened and on the final scale would fail.
    engine::Time::SetTimeScale(0);
    auto record = manager.OpenView("Animated");
    // OpenView hands back the record before the view is loaded; these ticks let the view appear in
    // it.
    world.Tick(5);
    auto view = record->view().Cast<RecordingView>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(manager.touchBlockerForPageAnim->ActiveSelf());
    EXPECT_TRUE(view->IsAnimating());
    // The steps sit on both sides of the 0.5 s limit: 0.3 s is still blocked, 0.3 + 0.25 = 0.55 s
    // is released. A further 1.6 s makes 2.15 s, past the end of the 2-second clip.
    world.Run(0.3f);
    EXPECT_FALSE(record->isOpened);
    world.Run(0.25f);
    EXPECT_TRUE(record->isOpened);
    EXPECT_FALSE(view->IsAnimating());
    EXPECT_FALSE(manager.touchBlockerForPageAnim->ActiveSelf());
    auto player = view->GetComponent<engine::animation::AnimationPlayer>();
    EXPECT_TRUE(player->IsPlaying()) << "the clip keeps playing";
    EXPECT_LT(ScaleX(view), 1.0f);
    world.Run(1.6f);
    EXPECT_FLOAT_EQ(ScaleX(view), 1.0f);
}

TEST(UIViewBaseTest, EscapeDuringTheEnterClipIsIgnoredAndAfterItCloses)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    auto view = world.Open("AnimatedUntilEnd");
    world.Run(0.5f);
    // Half a second into the clip the record is not opened yet, so Escape must leave both the view
    // and its opening alone. After 0.5 + 1.6 = 2.1 s the same key starts the close.
    world.PressEscape();
    EXPECT_TRUE(manager.GetView("AnimatedUntilEnd"));
    EXPECT_FALSE(view->InternalHandle()->isOpened);
    world.Run(1.6f);
    ASSERT_TRUE(view->InternalHandle()->isOpened);
    world.PressEscape();
    EXPECT_TRUE(view->IsAnimating()) << "the exit clip plays";
    EXPECT_TRUE(manager.touchBlockerForPageAnim->ActiveSelf());
    // The view leaves the manager only when the exit clip is over, and the blocker goes off with
    // it.
    world.Run(1.1f);
    EXPECT_FALSE(manager.GetView("AnimatedUntilEnd"));
    EXPECT_FALSE(manager.touchBlockerForPageAnim->ActiveSelf());
}

TEST(UIViewBaseTest, DestroyingTheViewDuringItsExitClipSkipsTheClose)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    auto view = world.Open("Animated");
    // 0.6 s is past this view's 0.5 s input block, so the opening is finished before the close
    // starts.
    world.Run(0.6f);
    bool ended = false;
    // The returned task is started without being awaited; its callback is the only sign that the
    // close ran to its end.
    engine::FireAndForget(view->CloseWithAnim([&] { ended = true; }));
    world.Run(0.3f);
    // Makes sure the destruction below lands in the middle of the exit wait and not after it.
    ASSERT_TRUE(manager.touchBlockerForPageAnim->ActiveSelf());
    // Recorder and journal start afresh here, so the single warning and the empty journal describe
    // the destruction alone.
    gctest::LogRecorder log;
    ClearJournal();
    engine::Object::Destroy(view->GetGameObject().Get());
    world.Tick(3);
    EXPECT_FALSE(view);
    EXPECT_FALSE(ended);
    EXPECT_FALSE(manager.touchBlockerForPageAnim->ActiveSelf());
    EXPECT_EQ(log.Count(LogType::Warning), 1);
    EXPECT_TRUE(Journal().empty()) << "no OnClose through the manager";
    EXPECT_FALSE(manager.GetView("Animated")) << "and the dead record counts as gone";
}

TEST(UIViewBaseTest, ASecondCloseDuringTheExitClipIsIgnored)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    auto view = world.Open("Animated");
    world.Run(0.6f);
    int events = 0;
    view->onCloseEvent = [&] { ++events; };
    view->Close();
    world.Run(0.3f);
    // The first close is 0.3 s into its exit clip. Neither this call nor the CloseWithAnim after
    // it may start another close, raise the event again or run its callback, even once the first
    // close completes.
    view->Close();
    bool second = false;
    engine::FireAndForget(view->CloseWithAnim([&] { second = true; }));
    gctest::LogRecorder log;
    world.Run(1.0f);
    EXPECT_FALSE(manager.GetView("Animated"));
    EXPECT_EQ(events, 2) << "once by the first Close, once by the manager";
    EXPECT_EQ(Journal(), (Strings {"Animated.OnOpen", "Animated.OnClose"}));
    EXPECT_FALSE(second);
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

// A view covered during its enter clip is deactivated, which pauses the clip: its wait ends there,
// so the blocker does not stay on behind the new top view. Revealed, it shows the clip's end pose.
TEST(UIViewBaseTest, ACoveredViewReleasesInputAndShowsItsEndPoseWhenRevealed)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    auto view = world.Open("AnimatedUntilEnd");
    // Early enough that the enter clip is still running when A covers the view.
    world.Run(0.2f);
    world.Open("A");
    world.Tick();
    EXPECT_FALSE(manager.touchBlockerForPageAnim->ActiveSelf());
    EXPECT_TRUE(view->InternalHandle()->isOpened);
    manager.CloseView("A");
    // No tick separates the reveal from this check, so the pose is set by the reveal itself and
    // not by the clip playing on.
    EXPECT_FLOAT_EQ(ScaleX(view), 1.0f) << "the end pose at once";
}

TEST(UIViewBaseTest, AViewWithoutManagerRecord)
{
    UITestWorld world;
    world.Manager();
    engine::Ref<engine::GameObject> object = engine::GameObject::Create("Loose");
    auto view = object->AddComponent<RecordingView>();
    gctest::LogRecorder log;
    // Both a number and a text are tried, since without a record the view has no variable handle
    // to write to.
    view->SetVariable("global.x", 3);
    view->SetVariable("global.x", "text");
    view->OnEscapePressed();
    view->PlayOpenAnim();
    EXPECT_EQ(log.entries.size(), 0u) << "nothing to set, nothing opened";
    EXPECT_FALSE(view->IsAnimating());
}

// The first flexible layout that is active and enabled among the view's descendants lays out; an
// inactive one before it and any after it do not.
TEST(UIViewBaseTest, InstantUpdateLayoutLaysOutTheFirstActiveFlexibleLayoutOnly)
{
    UITestWorld world;
    engine::Ref<engine::GameObject> object = engine::GameObject::Create("Loose");
    object->AddComponent<engine::ui::RectTransform>();
    auto view = object->AddComponent<RecordingView>();
    view->LayoutNow(); // none yet: nothing happens

    // Adds a 300-wide container with two 200-wide children under the view. 200 + 200 = 400 exceeds
    // 300, so a layout that ran reports two rows, while one that never ran still reports 0.
    auto flexible = [&](const std::string& name) {
        auto go = engine::GameObject::Create(name, object->GetTransform());
        go->AddComponent<engine::ui::RectTransform>()->SetSizeDelta({300, 100});
        for (const char* child : {"a", "b"})
            engine::GameObject::Create(child, go->GetTransform())
                ->AddComponent<engine::ui::RectTransform>()
                ->SetSizeDelta({200, 40});
        return go->AddComponent<engine::ui::FlexibleLayout>();
    };
    // Creation order is sibling order, so the inactive layout comes before the one expected to run
    // and the other active one after it.
    auto inactive = flexible("inactive");
    inactive->GetGameObject()->SetActive(false);
    auto first = flexible("first");
    auto second = flexible("second");
    view->LayoutNow();
    EXPECT_EQ(inactive->RowCount(), 0);
    EXPECT_EQ(first->RowCount(), 2) << "200 + 200 do not share a 300-wide row";
    EXPECT_EQ(second->RowCount(), 0);
}

TEST(UIViewBaseTest, TheBinderIsUpdatedOncePerFrameAfterTheUpdates)
{
    UITestWorld world;
    auto view = world.Open("A");
    int polls = 0;
    // The first lambda counts its calls, so polls equals the number of binder updates: 3 after
    // three ticks, and still 3 after two more with the object inactive.
    view->BindData([&] { ++polls; return false; }, [] { }, false);
    world.Tick(3);
    EXPECT_EQ(polls, 3);
    view->GetGameObject()->SetActive(false);
    world.Tick(2);
    EXPECT_EQ(polls, 3) << "an inactive view is not updated";
}

} // namespace
} // namespace testing
} // namespace GameCore
