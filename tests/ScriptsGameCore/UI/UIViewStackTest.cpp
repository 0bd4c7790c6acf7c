/*
 * Opens and closes views through the manager and compares the resulting order of hooks in the
 * journal. Opening a view hides the live one on top of its layer, and closing the top reveals the
 * next live one below. Tests clear the journal just before the step they examine, so each
 * comparison covers that step only. Later tests disturb this flow with handlers that open or close
 * views, exceptions, unmanaged or destroyed views and released templates, and the last one awaits
 * a record's opening and closing.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "UITestWorld.h"
#include "engine/async/FireAndForget.h"

namespace GameCore::testing {
namespace {

using engine::LogType;
using Strings = std::vector<std::string>;

// Also false for an empty reference or a destroyed view, because the reference is tested before
// its object is used. It reads the object's own active flag, not that of its parents.
bool Shown(const engine::Ref<RecordingView>& view) { return view && view->GetGameObject()->ActiveSelf(); }

TEST(UIViewStackTest, ClosingTheTopRevealsTheViewBelow)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    auto a = world.Open("A");
    auto b = world.Open("B");
    auto c = world.Open("C");
    EXPECT_FALSE(Shown(a));
    EXPECT_FALSE(Shown(b));
    EXPECT_TRUE(Shown(c));
    // A is hidden once, by B. When C opens only B gets OnHide, as A is hidden already.
    EXPECT_EQ(Journal(), (Strings {"A.OnOpen", "A.OnHide", "B.OnOpen", "B.OnHide", "C.OnOpen"}));

    ClearJournal();
    manager.CloseView("C");
    EXPECT_TRUE(Shown(b));
    manager.CloseView("B");
    EXPECT_TRUE(Shown(a));
    // The closing view is notified before the one below is shown.
    EXPECT_EQ(Journal(), (Strings {"C.OnClose", "B.OnShow", "B.OnClose", "A.OnShow"}));
}

TEST(UIViewStackTest, ClosingAHiddenViewRevealsNothing)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    auto a = world.Open("A");
    world.Open("B");
    auto c = world.Open("C");
    ClearJournal();
    // B sits in the middle, so taking it out leaves A, C with C still on top and nobody gets
    // OnShow. Closing C must then reach A and not the entry that B left.
    manager.CloseView("B");
    EXPECT_TRUE(Shown(c));
    EXPECT_EQ(Journal(), (Strings {"B.OnClose"}));
    manager.CloseView("C");
    EXPECT_TRUE(Shown(a));
    EXPECT_EQ(Journal(), (Strings {"B.OnClose", "C.OnClose", "A.OnShow"}));
}

TEST(UIViewStackTest, ReopeningAHiddenViewMovesItToTheTop)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    auto a = world.Open("A");
    world.Open("B");
    auto c = world.Open("C");
    ClearJournal();
    // The stack goes from A, B, C to B, C, A. The view is not revealed but opened again with the
    // new argument, hence OnOpen(again) in place of OnShow, after C has been hidden.
    manager.OpenView("A", Args("again"));
    EXPECT_TRUE(Shown(a));
    EXPECT_FALSE(Shown(c));
    EXPECT_EQ(Journal(), (Strings {"C.OnHide", "A.OnOpen(again)"}));
    ClearJournal();
    manager.CloseView("A");
    EXPECT_TRUE(Shown(c)) << "C was below A";
    EXPECT_EQ(Journal(), (Strings {"A.OnClose", "C.OnShow"}));
}

TEST(UIViewStackTest, AViewThatClosesTheOthersEmptiesTheStack)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    world.Open("A");
    world.Open("B");
    auto popup = world.Open("Popup");
    ClearJournal();
    // The others are closed from the top down, B before A, and before the new view's own OnOpen.
    auto exclusive = world.Open("Exclusive");
    EXPECT_EQ(Journal(), (Strings {"B.OnClose", "A.OnClose", "Exclusive.OnOpen"}));
    EXPECT_TRUE(Shown(popup)) << "other layers keep their views";
    EXPECT_FALSE(manager.GetView("A"));
    manager.CloseView("Exclusive");
    // A reveal would have added an OnShow after this entry, so checking the last one is enough.
    EXPECT_EQ(Journal().back(), "Exclusive.OnClose") << "nothing left below to reveal";
}

TEST(UIViewStackTest, CloseAllViewNotifiesEachViewOnceAndLeavesNoLiveEntry)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    auto a = world.Open("A");
    world.Open("B");
    world.Open("Popup");
    int closeEvents = 0;
    a->onCloseEvent = [&] { ++closeEvents; };
    ClearJournal();
    manager.CloseAllView(true);
    // Here the views go in the order they were opened, across layers, unlike the top-down order
    // when one view closes the others.
    EXPECT_EQ(Journal(), (Strings {"A.OnClose", "B.OnClose", "Popup.OnClose"}));
    // The manager closes the view directly, so the handler runs once; a call to the view's own
    // Close raises the event a second time.
    EXPECT_EQ(closeEvents, 1);
    world.Tick();
    EXPECT_FALSE(manager.GetView("A"));
    EXPECT_EQ(manager.GetPopupViewCount(), 0);

    gctest::LogRecorder log;
    // Escape has to look for a view to close in a stack that holds only disposed entries.
    world.PressEscape();
    EXPECT_EQ(log.Count(LogType::Error), 0) << "dead stack entries are skipped";
    ClearJournal();
    auto c = world.Open("C");
    EXPECT_TRUE(Shown(c));
    EXPECT_EQ(Journal(), (Strings {"C.OnOpen"})) << "no hide of a disposed view";
    manager.CloseView("C");
    EXPECT_EQ(Journal(), (Strings {"C.OnOpen", "C.OnClose"}));
}

TEST(UIViewStackTest, CloseAllViewWithoutNotificationDisposesSilently)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    auto a = world.Open("A");
    ClearJournal();
    manager.CloseAllView(false);
    EXPECT_TRUE(Journal().empty());
    gctest::LogRecorder log;
    // The reference was taken before the views were disposed, so the manager gets a view it no
    // longer has a record for and refuses it with an error.
    manager.CloseView(engine::Ref<UIViewBase>(a));
    EXPECT_EQ(log.Count(LogType::Error), 1) << "its record is disposed";
}

// Handlers run after the views were taken out, so what they open stays and what they close is
// closed once.
TEST(UIViewStackTest, HandlersMayOpenAndCloseViewsDuringCloseAllView)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    auto a = world.Open("A");
    auto b = world.Open("B");
    world.Open("C");
    a->onCloseEvent = [&] { manager.OpenView("Popup"); };
    // C is closed here from inside B's handler and is also among the views CloseAllView took out,
    // so it could easily be notified twice.
    b->onCloseEvent = [&] { manager.CloseView("C"); };
    ClearJournal();
    manager.CloseAllView(true);
    // Popup is opened from a handler and still has to load, which takes a few ticks.
    world.Tick(5);
    EXPECT_TRUE(manager.GetView("Popup")) << "opened by a handler, not closed by the loop";
    // A copy, so that begin and end below belong to one container.
    Strings journal = Journal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "C.OnClose"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Popup.OnOpen"), 1);
}

TEST(UIViewStackTest, AnExceptionInOnCloseIsLoggedAndTheCloseCompletes)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    auto a = world.Open("A");
    auto b = world.Open("B");
    bool eventRaised = false;
    b->onCloseEvent = [&] { eventRaised = true; };
    // The hook is static and applies to every RecordingView, so it picks its victim by label and
    // stays set until it is cleared below.
    RecordingView::onCloseHook = [](RecordingView& view) {
        if (view.label == "B")
            throw std::runtime_error("B broke");
    };
    gctest::LogRecorder log;
    manager.CloseView("B");
    EXPECT_FALSE(eventRaised) << "the exception ends the view's part";
    ASSERT_EQ(log.Count(LogType::Exception), 1);
    EXPECT_NE(log.OfType(LogType::Exception)[0].condition.find("B broke"), std::string::npos);
    EXPECT_FALSE(manager.GetView("B"));
    EXPECT_TRUE(Shown(a)) << "popped and revealed";
    world.Tick();
    EXPECT_FALSE(b) << "destroyed";

    RecordingView::onCloseHook = nullptr;
    // The first part threw from OnClose; this one throws from the event handler, which runs after
    // it. It is logged as well, so the count goes from 1 to 2.
    a->onCloseEvent = [] { throw std::runtime_error("handler broke"); };
    manager.CloseAllView(true);
    EXPECT_EQ(log.Count(LogType::Exception), 2);
}

TEST(UIViewStackTest, CloseViewRefusesWhatItDoesNotManage)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    auto a = world.Open("A");
    engine::Ref<engine::GameObject> loose = engine::GameObject::Create("Loose");
    auto unmanaged = loose->AddComponent<RecordingView>();
    // The error count is a running tally: the empty reference gives 1, the unmanaged view 2, its
    // own CloseWithoutAnim 3. The first close of a adds none, its repeat makes 4, and an unknown
    // name adds none, since closing by name is silent when nothing matches.
    gctest::LogRecorder log;
    manager.CloseView(engine::Ref<UIViewBase>());
    EXPECT_TRUE(log.Contains(LogType::Error, "Fail to close view: invalid view"));
    manager.CloseView(engine::Ref<UIViewBase>(unmanaged));
    EXPECT_TRUE(log.Contains(LogType::Error, "Fail to close view: invalid view handle: Loose (GameCore.RecordingView)"));
    unmanaged->CloseWithoutAnim();
    EXPECT_EQ(log.Count(LogType::Error), 3);
    manager.CloseView(engine::Ref<UIViewBase>(a));
    manager.CloseView(engine::Ref<UIViewBase>(a));
    EXPECT_EQ(log.Count(LogType::Error), 4) << "a second close finds no record";
    manager.CloseView("Nope");
    EXPECT_EQ(log.Count(LogType::Error), 4);
    EXPECT_TRUE(loose) << "refused views stay";
}

TEST(UIViewStackTest, ClosingReleasesTheTemplateWhenTheRowSaysSo)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    world.Open("Released");
    // Opening an open view again returns its record, from which the row is taken. Holding the row
    // keeps its prefab handle readable after the record is closed.
    std::shared_ptr<UIConfig> row = manager.OpenView("Released")->config();
    gctest::LogRecorder log;
    ClearJournal();
    manager.CloseView("Released");
    ASSERT_EQ(Journal(), (Strings {"Released.OnClose"}));
    EXPECT_TRUE(log.Contains(LogType::Log, "Release view asset: [Assets/Art/ui/views/plain.prefab]"));
    EXPECT_FALSE(row->prefab.IsValid());
    // The view is missing at first because its template was released and must load again; it
    // appears after some ticks.
    auto again = manager.OpenView("Released");
    EXPECT_FALSE(again->view()) << "the template loads anew";
    world.Tick(5);
    EXPECT_TRUE(again->view());

    world.Open("A");
    auto aRow = manager.OpenView("A")->config();
    manager.CloseView("A");
    EXPECT_TRUE(aRow->prefab.IsValid()) << "kept without the option";
    // Nothing uses A's template any more, so it goes, while Released has been reopened and holds
    // on to its own.
    manager.ReleaseUnusedAssets();
    EXPECT_FALSE(aRow->prefab.IsValid()) << "released once unused";
    EXPECT_TRUE(again->config()->prefab.IsValid()) << "an open view keeps its template";
}

// Gameplay may destroy a managed view itself: the stack, Escape and a later opening act as if it
// were gone, and nothing calls into the destroyed view.
TEST(UIViewStackTest, AViewDestroyedFromOutsideCountsAsGone)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    auto a = world.Open("A");
    auto b = world.Open("B");
    // This bypasses the manager, so B's record stays in the stack with no live view behind it.
    engine::Object::Destroy(b->GetGameObject().Get());
    world.Tick();
    ClearJournal();
    gctest::LogRecorder log;
    auto c = world.Open("C");
    // B was on top, so the hide moves on to A, the next live entry.
    EXPECT_EQ(Journal(), (Strings {"A.OnHide", "C.OnOpen"})) << "no hide hook for the destroyed B";
    manager.CloseView("C");
    EXPECT_TRUE(Shown(a)) << "the destroyed B is skipped";

    auto reopened = world.Open("B");
    ASSERT_TRUE(reopened) << "a new view replaces the dead record";
    // The old reference points to the destroyed view, so the two must differ, and the lookup by
    // name has to answer with the new one.
    EXPECT_NE(reopened, b);
    EXPECT_EQ(manager.GetView("B"), engine::Ref<UIViewBase>(reopened));
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

TEST(UIViewStackTest, WaitsOnARecordEndWithIt)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    auto record = manager.OpenView("A");
    bool opened = false;
    bool closed = false;
    // The task is taken by value so that the coroutine owns it while suspended. The flag is a
    // reference to a local of the test, which must outlive the wait.
    auto wait = [](engine::Task<void> task, bool& done) -> engine::Task<void> {
        co_await std::move(task);
        done = true;
    };
    engine::FireAndForget(wait(record->WaitForOpened(), opened));
    engine::FireAndForget(wait(record->WaitForClosed(), closed));
    world.Tick(5);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(closed);
    manager.CloseView("A");
    // The waiting coroutine gets these ticks to resume after the close.
    world.Tick(2);
    EXPECT_TRUE(closed);
}

} // namespace
} // namespace GameCore::testing
