// The patch screen on the real start-up flow: content built by the content build tool, served on
// 127.0.0.1, and the screen's buttons clicked as the player would.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/Scripts/Manager/PatchFlowFixture.h"
#include "tests/Scripts/UI/PatchScreenWorld.h"

namespace GameCore::test {
namespace {

class PatchScreenFlowTest : public PatchFlowFixture {
protected:
    // A package at patch 0 and a server at patch 1 whose remote group needs more than 1 MiB, so
    // the flow asks before downloading.
    void BuildContent()
    {
        WriteText(Sources() / "hello.txt", "hello");
        RandomSource("big.bin", 1200 * 1024, 7);
        const Json groups = Json::array({Group("base", false, Json::array({TextEntry("Assets/base/hello.txt", "hello.txt")})),
            Group("levels", true, Json::array({TextEntry("Assets/levels/big.bin", "big.bin")}))});
        BuildPackage(Description(GameVersionJson("0"), groups));
        BuildServer(Description(GameVersionJson("1"), groups));
    }

    // One start with the patch screen subscribed as the launch scene's menu is.
    void StartWithScreen()
    {
        Start();
        screen = std::make_unique<PatchScreenObjects>();
        screen->MakeMenu();
    }

    bool Prompted() { return RunUntil([this] { return screen->dialog->IsShowingPrompt(); }); }

    std::unique_ptr<PatchScreenObjects> screen;
};

TEST_F(PatchScreenFlowTest, EachPromptTakesOneAnswer)
{
    const struct {
        const char* name;
        const char* first;
        const char* second;
        bool downloads;
    } rows[] = {
        {"two confirms", "btnConfirm", "btnConfirm", true},
        {"confirm then cancel", "btnConfirm", "btnCancel", true},
        {"cancel then confirm", "btnCancel", "btnConfirm", false},
    };
    BuildContent();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(Persistent());
        StartWithScreen();
        ASSERT_TRUE(Prompted());
        const int restoresBefore = CountLogged("[PATCH] Restore catalog backup");
        const int downloadsBefore = CountLogged("[PATCH] Start download remote bundles...");
        const int lateCompletionsBefore = CountLogged("[PATCH] Patching has already completed");
        screen->Click("Dialog", row.first);
        screen->Click("Dialog", row.second);
        ASSERT_TRUE(RunUntilComplete());
        RunFrames(3);
        EXPECT_EQ(CountLogged("[PATCH] Start download remote bundles...") - downloadsBefore, row.downloads ? 1 : 0);
        EXPECT_EQ(CountLogged("[PATCH] Patching has already completed"), lateCompletionsBefore)
            << "no second answer reached the flow";
        EXPECT_EQ(CountLogged("[PATCH] Restore catalog backup") - restoresBefore, row.downloads ? 0 : 1)
            << "a cancel restores the catalog, and only a cancel";
        EXPECT_TRUE(Events().success);
        screen.reset();
        Stop();
    }
}

TEST_F(PatchScreenFlowTest, AfterTheScreenIsDisabledNoPatchEventReachesIt)
{
    BuildContent();
    StartWithScreen();
    screen->menu->SetEnabled(false);
    ASSERT_TRUE(RunUntil([this] { return Events().promptedBytes.has_value(); }));
    RunFrames(5);
    EXPECT_FALSE(screen->dialog->GetGameObject()->ActiveSelf()) << "the menu did not show the prompt";
    EXPECT_FALSE(screen->Attribute("Menu", "version").text.has_value());
}

} // namespace
} // namespace GameCore::test
