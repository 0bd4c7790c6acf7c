/*
 * Checks that a view's localization tables are loaded before the view is created and released once
 * they are no longer needed. The tables live in memory assets, where a test can hold a load,
 * finish it or make it fail, and then count how often each address was provided and released. A
 * record without a view means the opening is still waiting. The last test needs no manager: it
 * rebuilds a view's table list from its child texts.
 */
#include <gtest/gtest.h>

#include "UITestWorld.h"
#include "engine/localization/AssetTable.h"
#include "engine/localization/Locale.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/localization/LocalizeStringEvent.h"
#include "engine/localization/StringTable.h"

namespace GameCore {

// Passes the call on to a member that tests cannot reach directly. It stands in GameCore, next to
// the view class, and not in the testing namespace.
struct UIViewBaseTestPeer {
    static void RefreshPreloadLocalizeTables(UIViewBase& view) { view.RefreshPreloadLocalizeTables(); }
};

namespace testing {
namespace {

using engine::LogType;
using engine::localization::AssetTable;
using engine::localization::LocalizationSettings;
using engine::localization::Locale;
using engine::localization::StringTable;

class UIPreloadTablesTest : public ::testing::Test {
protected:
    UIPreloadTablesTest()
    {
        // The list of locales owns the new locale, so the plain pointer is only borrowed to select
        // it. The table addresses below are built for "en", so this locale has to be the selected
        // one.
        Locale* en = LocalizationSettings::AvailableLocales().AddLocale(std::make_unique<Locale>("en", "English"));
        LocalizationSettings::SetSelectedLocale(en);
        auto strings = std::make_unique<StringTable>("UIStrings", "en");
        strings->AddEntry("ID_OK", "OK");
        world.memory->AddConfig(kStrings, std::move(strings));
        world.memory->AddConfig(kSprites, std::make_unique<AssetTable>("UISpriteTable", "en"));
    }

    const std::string kStrings = StringTable::TableAddress("UIStrings", "en");
    const std::string kSprites = AssetTable::TableAddress("UISpriteTable", "en");
    // Declared last, so the engine is built after the addresses and torn down before them. The
    // constructor's body already finds it running.
    UITestWorld world;
};

// The view is created once its tables have loaded, and the manager lets go of them afterwards.
TEST_F(UIPreloadTablesTest, AViewWaitsForItsTablesAndTheyAreLoadedAgainAfterARelease)
{
    UIManager& manager = world.Manager();
    // Only the string table is held. The sprite table can arrive, which shows that the view waits
    // for all its tables and not just the first.
    world.memory->Hold(kStrings);
    gctest::LogRecorder log;
    auto record = manager.OpenView("Tables", Args("x"));
    world.Tick(5);
    EXPECT_TRUE(log.Contains(LogType::Log, "Preload tables: UIStrings"));
    EXPECT_TRUE(log.Contains(LogType::Log, "Preload tables: UISpriteTable"));
    EXPECT_FALSE(record->view()) << "waiting for the string table";
    EXPECT_EQ(world.memory->ProvideCount(kSprites), 1) << "the asset table as an asset table";
    world.memory->Finish(kStrings);
    world.Tick(3);
    ASSERT_TRUE(record->view());
    EXPECT_EQ(Journal(), (std::vector<std::string> {"Tables.OnOpen(x)"}));
    EXPECT_EQ(world.memory->ReleaseCount(kStrings), 1) << "the manager's hold ends after the opening";
    EXPECT_EQ(world.memory->ReleaseCount(kSprites), 1);

    // Closing the view and ticking lets its template go, so the next opening starts from nothing
    // and provides the string table a second time.
    manager.CloseView("Tables");
    world.Tick();
    auto again = manager.OpenView("Tables");
    world.Tick(5);
    ASSERT_TRUE(again->view());
    EXPECT_EQ(world.memory->ProvideCount(kStrings), 2) << "the released template lists its tables again";
}

TEST_F(UIPreloadTablesTest, AMissingTableDoesNotKeepTheViewFromOpening)
{
    world.memory->Hold(kStrings);
    UIManager& manager = world.Manager();
    auto record = manager.OpenView("Tables");
    // Gives the opening time to reach the held table, so the failure meets a view that is already
    // waiting.
    world.Tick(3);
    world.memory->Fail(kStrings, "gone");
    world.Tick(5);
    EXPECT_TRUE(record->view());
}

TEST_F(UIPreloadTablesTest, ClosingWhileTheTablesLoadOpensNothingAndReleasesThem)
{
    UIManager& manager = world.Manager();
    world.memory->Hold(kStrings);
    auto record = manager.OpenView("Tables");
    world.Tick(5);
    manager.CloseView("Tables");
    // The load finishes only after the close. Its result must be released all the same, once, and
    // must not bring the closed view to life.
    world.memory->Finish(kStrings);
    world.Tick(5);
    EXPECT_FALSE(record->view());
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(world.memory->ReleaseCount(kStrings), 1);
}

// The authoring aid collects the tables of the view's own texts, once each, sorted.
TEST_F(UIPreloadTablesTest, ThePreloadListIsRebuiltFromTheViewsTexts)
{
    engine::json::Json document = engine::json::Parse(R"({"id": 1, "name": "View",
        "components": [{"type": "GameCore.RecordingView", "id": 2, "fields": {"_preloadLocalizeTables": ["Old"]}}],
        "children": [
            {"id": 10, "name": "T1", "components": [{"type": "engine.localization.LocalizeStringEvent", "id": 11,
                "fields": {"stringReference": {"tableReference": "B", "entryReference": "x"}}}]},
            {"id": 20, "name": "T2", "active": false, "components": [{"type": "engine.localization.LocalizeStringEvent", "id": 21,
                "fields": {"stringReference": {"tableReference": "A", "entryReference": "y"}}}]},
            {"id": 30, "name": "T3", "components": [{"type": "engine.localization.LocalizeStringEvent", "id": 31,
                "fields": {"stringReference": {"tableReference": "B", "entryReference": "z"}}}]},
            {"id": 40, "name": "T4", "components": [{"type": "engine.localization.LocalizeStringEvent", "id": 41}]}]})");
    engine::Ref<engine::GameObject> view = engine::ObjectDocument::ReadTemplate(document);
    auto component = view->GetComponent<RecordingView>();
    // The old list is replaced, not extended. B is used by two texts but listed once, A counts
    // although its object is inactive, and the text without a reference adds nothing, which leaves
    // A and B.
    UIViewBaseTestPeer::RefreshPreloadLocalizeTables(*component);
    EXPECT_EQ(component->PreloadLocalizeTables(), (std::vector<std::string> {"A", "B"}));
    EXPECT_EQ(component->PreloadLocalizeTablesCount(), 2);
}

} // namespace
} // namespace testing
} // namespace GameCore
