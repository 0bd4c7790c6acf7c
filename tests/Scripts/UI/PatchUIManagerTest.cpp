/*
 * Checks when the patch canvas gets its layout and how the manager is tied to the resolution
 * manager's callback list. The fixture builds the canvas with its view and border roots, and each
 * test then wakes a manager on them with Create. One test makes the manager before the resolution
 * manager is ready and one after, since the first must wait for a notification and the second must
 * lay out while waking. The border root's active flag and the logged lines serve as the signs that
 * a layout ran.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Scripts/UI/PatchUIManager.h"
#include "ScriptsGameCore/Common/ResolutionManager.h"
#include "engine/core/GameObject.h"
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/support/LogRecorder.h"

namespace GameCore::test {
namespace {

using engine::Ref;
using engine::ui::RectTransform;
using gctest::UiWorld;

// The patch canvas as the launch scene authors it, with its manager on an inactive object whose
// fields are set before it wakes.
class PatchUIManagerTest : public ::testing::Test {
protected:
    // The world is made in the initializer list because the canvas and rects in the body are
    // created inside it.
    PatchUIManagerTest() : world_(std::make_unique<UiWorld>("phone"))
    {
        canvas = UiWorld::MakeCanvas("PatchCanvas", {1080, 1920}, 0.5f);
        viewRoot = UiWorld::MakeRect("views", canvas, {0, 0}, {1, 1}, {0, 0});
        borderRoot = UiWorld::MakeRect("borders", canvas, {0, 0}, {1, 1}, {0, 0});
        UiWorld::MakeRect("border_left", borderRoot);
        UiWorld::MakeRect("border_right", borderRoot);
    }

    // Waking happens inside the last SetActive, so the manager has already registered, and laid
    // out if the resolution manager was ready, when this returns.
    Ref<PatchUIManager> Create()
    {
        Ref<engine::GameObject> go = engine::GameObject::Create("PatchUIManager");
        go->SetActive(false);
        Ref<PatchUIManager> manager = go->AddComponent<PatchUIManager>();
        manager->canvasRoot = Ref<engine::Transform>(&canvas->GetTransform());
        manager->viewRoot = viewRoot;
        manager->borderRoot = borderRoot;
        go->SetActive(true);
        return manager;
    }

    // Gives up after 600 ticks without failing, so callers assert IsInited themselves before
    // relying on it.
    void TickUntilResolutionReady()
    {
        for (int i = 0; i < 600 && !ResolutionManager::IsInited(); ++i)
            world_->Tick();
    }

    // Counts entries whose whole text equals the argument; a line that merely contains it is not
    // counted.
    int Logged(const std::string& text) const
    {
        return static_cast<int>(std::count_if(
            log.entries.begin(), log.entries.end(), [&](const auto& entry) { return entry.condition == text; }));
    }

    bool BordersShown() const { return borderRoot->GetGameObject()->ActiveSelf(); }

    // Declared before the world, so it is made first and destroyed last, and outlives everything
    // the world tears down.
    gctest::LogRecorder log;
    std::unique_ptr<UiWorld> world_;
    Ref<engine::ui::Canvas> canvas;
    Ref<RectTransform> viewRoot;
    Ref<RectTransform> borderRoot;
};

TEST_F(PatchUIManagerTest, TheCanvasIsLaidOutOnlyOnceTheResolutionManagerIsReady)
{
    Ref<PatchUIManager> manager = Create();
    EXPECT_FALSE(BordersShown()) << "the border bars stay hidden until the first layout";
    EXPECT_TRUE(Singleton<ResolutionManager>::IsValid()) << "the registration made the resolution manager";
    EXPECT_FALSE(Singleton<PatchUIManager>::TryGetInstance(false)) << "its own creation hook registers nothing";

    // A change announced before readiness leaves the canvas untouched.
    manager->OnResolutionChanged();
    EXPECT_FALSE(BordersShown());
    EXPECT_EQ(Logged("Updating UI Rect in PatchUIManager"), 0);

    TickUntilResolutionReady();
    ASSERT_TRUE(ResolutionManager::IsInited());
    EXPECT_TRUE(BordersShown()) << "the notification at readiness laid the canvas out";
    // At least one, because the number of notifications is not fixed here; the wake line below
    // must appear exactly once.
    EXPECT_GE(Logged("Updating UI Rect in PatchUIManager"), 1);
    EXPECT_EQ(Logged("PatchUIManager Awake"), 1);
}

TEST_F(PatchUIManagerTest, AManagerMadeAfterReadinessLaysOutAtOnceAndUnregistersWhenDestroyed)
{
    Singleton<ResolutionManager>::CreateInstanceAsync();
    TickUntilResolutionReady();
    ASSERT_TRUE(ResolutionManager::IsInited());
    Ref<ResolutionManager> resolution = Singleton<ResolutionManager>::TryGetInstance(false);
    // The list may already hold callbacks of others, so the checks compare against this count and
    // not against zero.
    const std::size_t before = resolution->Callbacks().size();

    Ref<PatchUIManager> manager = Create();
    // No tick has passed since Create, so this layout came from waking and not from a later
    // notification.
    EXPECT_TRUE(BordersShown());
    EXPECT_EQ(resolution->Callbacks().size(), before + 1);

    engine::Object::Destroy(manager->GetGameObject().Get());
    // The tick lets the destruction run its course before the callbacks are counted again.
    world_->Tick();
    EXPECT_EQ(resolution->Callbacks().size(), before);
}

TEST_F(PatchUIManagerTest, TheViewRootListIsANewListOfTheOneRoot)
{
    Ref<PatchUIManager> manager = Create();
    auto list = manager->ViewRootList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], viewRoot);
    // Emptying the returned list must not reach the manager: the next call still gives one root.
    list.clear();
    EXPECT_EQ(manager->ViewRootList().size(), 1u);
    EXPECT_EQ(manager->BorderRoot(), borderRoot);
}

} // namespace
} // namespace GameCore::test
