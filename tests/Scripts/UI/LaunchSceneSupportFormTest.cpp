// The support form as the launch scene authors it: its pages are a child binder the form finds,
// so it shows one page at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptsGameCore/Support/SupportView.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectDocument.h"
#include "engine/json/FileIo.h"
#include "engine/json/Json.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace GameCore::test {
namespace {

std::vector<bool> PagesShown(engine::Transform& pages)
{
    std::vector<bool> shown;
    for (int i = 0; i < pages.ChildCount(); ++i)
        shown.push_back(pages.GetChild(i)->GetGameObject()->ActiveSelf());
    return shown;
}

TEST(LaunchSceneSupportFormTest, OpeningShowsTheFirstPageAndAReportTypeTheFields)
{
    gctest::TempDir dir;
    engine::Engine engine(gctest::TestEngineOptions(dir.Path()));
    const auto scene = engine::json::Parse(engine::json::ReadFile(GC_LAUNCH_SCENE_FILE), "launch_scene.json");
    // Only the tree that holds the form, live (so its binders wake), without the patch flow.
    engine::Ref<SupportView> form;
    for (const auto& object : scene.at("objects"))
        if (!form && object.dump().find("GameCore.SupportView") != std::string::npos)
            form = engine::ObjectDocument::Instantiate(object)->GetComponentInChildren<SupportView>(true);
    ASSERT_TRUE(form);
    engine::Transform* pages = form->GetTransform().Find("pages");
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->ChildCount(), 3);

    // As the patch menu opens it.
    form->GetGameObject()->SetActive(true);
    form->OnOpen({});
    EXPECT_EQ(PagesShown(*pages), (std::vector<bool> {true, false, false}));
    form->Report(2);
    EXPECT_EQ(PagesShown(*pages), (std::vector<bool> {false, true, false}));
}

} // namespace
} // namespace GameCore::test
