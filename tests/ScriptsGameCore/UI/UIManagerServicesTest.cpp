/*
 * Covers what the manager does besides opening views: publishing the safe area, stacking the UI
 * camera, blocking input, showing the mask, and following locale and resolution changes. It also
 * covers the preset it reads its views from, both searching its rows and refusing bad documents.
 * Most tests take a manager whose preset has loaded; those about an early or failed start use the
 * instance directly, because waiting for readiness would spoil their starting state.
 */
#include <gtest/gtest.h>

#include "ScriptsGameCore/Common/ResolutionManager.h"
#include "ScriptsGameCore/UI/UIPreset.h"
#include "UITestWorld.h"
#include "engine/camera/AdditionalCameraData.h"
#include "engine/camera/Camera.h"
#include "engine/content/ConfigAsset.h"
#include "engine/json/JsonError.h"
#include "engine/localization/Locale.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/ui/Image.h"

namespace GameCore::testing {
namespace {

using engine::LogType;
using engine::Vector2;

// Until the resolution manager has computed a layout, the safe area stays the whole game view.
TEST(UIManagerServicesTest, SetupCameraPublishesTheSafeAreaOfTheCurrentLayout)
{
    UITestWorld world;
    // Taken without waiting for the preset, because the frames spent waiting could let the
    // resolution manager compute its first layout.
    UIManager& manager = *UIManager::Instance();
    std::vector<std::pair<Vector2, Vector2>> published;
    auto connection = manager.OnSafeAreaChanged.Connect([&](Vector2 min, Vector2 max) { published.emplace_back(min, max); });
    ASSERT_FALSE(ResolutionManager::Instance()->Current());
    manager.SetupCamera(nullptr, {});
    ASSERT_EQ(published.size(), 1u);
    // The area is given in fractions of the view, so the whole view runs from 0 to 1.
    EXPECT_EQ(published[0].second.y, 1.0f);
    EXPECT_EQ(manager.safeAreaMin().x, 0.0f);

    // Waits at most 120 frames, so a layout that never arrives fails the assert below instead of
    // hanging the test.
    for (int i = 0; i < 120 && !ResolutionManager::IsInited(); ++i)
        world.Tick();
    ASSERT_TRUE(ResolutionManager::IsInited());
    manager.SetupCamera(nullptr, {});
    ASSERT_EQ(published.size(), 2u);
    auto info = ResolutionManager::Instance()->Current();
    EXPECT_EQ(manager.safeAreaMin(), info->safeAreaMin);
    EXPECT_EQ(manager.safeAreaMax(), info->safeAreaMax);
    EXPECT_EQ(published[1].second, info->safeAreaMax);
}

TEST(UIManagerServicesTest, SetupCameraStacksTheUICameraOnce)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    auto game = engine::GameObject::Create("GameCamera");
    auto gameCamera = game->AddComponent<engine::camera::Camera>();
    auto data = game->AddComponent<engine::camera::AdditionalCameraData>();
    auto ui = engine::GameObject::Create("UICamera");
    manager.uiCamera = ui->AddComponent<engine::camera::Camera>();
    manager.SetupCamera(gameCamera, {});
    // Setting up the same camera again must not add a second entry to its stack.
    manager.SetupCamera(gameCamera, {});
    ASSERT_EQ(data->CameraStack().size(), 1u);
    EXPECT_EQ(data->CameraStack()[0], manager.uiCamera);
}

TEST(UIManagerServicesTest, BlockersAndMaskAreSwitches)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    manager.BlockInput(true);
    manager.BlockInput(true);
    // Two blocks and one release leave the input free: the blocker is a switch, not a counter, so
    // callers cannot nest their blocks.
    manager.BlockInput(false);
    EXPECT_FALSE(manager.touchBlockerCommon->ActiveSelf()) << "the last call wins";
    // Page animations have a blocker of their own, so ending one kind of block does not lift the
    // other.
    manager.BlockInputWhenPageAnim(true);
    EXPECT_TRUE(manager.touchBlockerForPageAnim->ActiveSelf());
    EXPECT_FALSE(manager.touchBlockerCommon->ActiveSelf());

    manager.ShowMask(true);
    EXPECT_TRUE(manager.screenMask->GetGameObject()->ActiveSelf());
    // Showing the mask sets its alpha to 64/255, about 0.25.
    EXPECT_FLOAT_EQ(manager.screenMask->GetColor().a, 64.0f / 255);
    // An alpha unlike the one ShowMask sets, so a hide that wrote any colour would be noticed.
    manager.screenMask->SetColor({0, 0, 0, 0.9f});
    manager.ShowMask(false);
    EXPECT_FALSE(manager.screenMask->GetGameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(manager.screenMask->GetColor().a, 0.9f) << "hiding leaves the colour";
}

TEST(UIManagerServicesTest, TheManagerFollowsLocaleAndResolutionChangesAndLeavesThemWhenDestroyed)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    engine::Ref<ResolutionManager> resolution = ResolutionManager::Instance();
    // The single callback is the manager's own, which makes the empty list after its destruction
    // meaningful.
    EXPECT_EQ(resolution->Callbacks().size(), 1u);
    gctest::LogRecorder log;
    // With no locale the message ends right after the colon, which gives the exact text counted
    // below.
    engine::localization::LocalizationSettings::SelectedLocaleChanged().Invoke(nullptr);
    EXPECT_TRUE(log.Contains(LogType::Log, "UI locale changed: "));
    engine::Object::Destroy(manager.GetGameObject().Get());
    world.Tick();
    EXPECT_TRUE(resolution->Callbacks().empty());
    engine::localization::LocalizationSettings::SelectedLocaleChanged().Invoke(nullptr);
    const auto logs = log.OfType(LogType::Log);
    // The one match comes from the first event. A handler that outlived the manager would have
    // logged a second on the later event.
    EXPECT_EQ(std::count_if(logs.begin(), logs.end(), [](const auto& e) { return e.condition == "UI locale changed: "; }), 1)
        << "no handler left behind";
}

TEST(UIManagerServicesTest, APresetWithoutAddressNeverBecomesReady)
{
    UITestWorld world;
    gctest::LogRecorder log;
    engine::json::Json document = ReadData("ui_manager.prefab.json");
    // Clears the preset in the template before anything is instantiated, so the manager starts
    // without one.
    document["components"][0]["fields"]["uiPreset"] = nullptr;
    engine::ObjectDocument::Instantiate(document);
    world.Tick(3);
    EXPECT_TRUE(log.Contains(LogType::Error, "UI preset is not set"));
    EXPECT_FALSE(UIManager::IsInstanceReady());
    // Opening fails at once with null and an error, instead of queueing the request for a preset
    // that will not come.
    EXPECT_EQ(UIManager::Instance()->OpenView("A"), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "Fail to load view [A]: config not found"));
}

TEST(UIManagerServicesTest, PresetRowsAreSearchedByNameIgnoringCase)
{
    UIConfig row;
    row.name = "ShopMainView";
    const struct {
        const char* search;
        bool match;
    } rows[] = {{"shop", true}, {"MAINV", true}, {"", true}, {"store", false}, {"ShopMainViews", false}};
    // The search text may stand anywhere in the name. Empty text matches, while text longer than
    // the name cannot.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.search);
        EXPECT_EQ(row.IsMatch(r.search), r.match);
    }
}

TEST(UIManagerServicesTest, ABadPresetDocumentIsRefusedWithItsPlace)
{
    const struct {
        const char* name;
        const char* fields;
        const char* key;
    } rows[] = {
        {"rows not a list", R"({"uiViews": 3})", "uiViews"},
        {"a name that is no text", R"({"uiViews": [{"name": 1}]})", "uiViews[0].name"},
        {"a layer that is no number", R"({"uiViews": [{"name": "a", "layer": "top"}]})", "uiViews[0].layer"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            engine::content::ConfigRegistry::Create("GameCore.UIPreset", engine::json::Parse(row.fields), "preset");
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& error) {
            // The message has to contain the path of the bad value, such as uiViews[0].name, so an
            // author can find the row.
            EXPECT_NE(std::string(error.what()).find(row.key), std::string::npos) << error.what();
        }
    }
    auto preset = engine::content::ConfigRegistry::Create(
        "GameCore.UIPreset", engine::json::Parse(R"({"uiViews": [{"name": "a"}, {"name": "a", "layer": 2}]})"), "p");
    auto* typed = dynamic_cast<UIPreset*>(preset.get());
    ASSERT_TRUE(typed);
    // Of two rows with the same name the later one wins: the layer found is that of the second
    // row, 2, which is TopView.
    EXPECT_EQ(typed->GetView("a")->layer, EUILayer::TopView);
    EXPECT_FALSE(typed->GetView("b"));
}

} // namespace
} // namespace GameCore::testing
