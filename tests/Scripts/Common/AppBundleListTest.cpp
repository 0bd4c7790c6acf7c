#include "Scripts/Common/AppBundleList.h"

#include <gtest/gtest.h>

#include "BundleInfoFixture.h"

namespace GameCore::test {
namespace {

using AppBundleListTest = BundleInfoFixture;

TEST_F(AppBundleListTest, ReadsTheListTheContentBuildShipsInThePackage)
{
    Build(Description());
    log.clear();

    const AppBundleList list = AppBundleList::LoadBuiltInBundleList();

    EXPECT_EQ(list.version, "1.0");
    EXPECT_EQ(list.bundles, std::vector<std::string> {"base.bundle"});
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(log.at(0).condition, "[PATCH] Load built-in bundle list bundle_list.json");
}

TEST_F(AppBundleListTest, MissingMembersStayEmptyAndExtraOnesAreIgnored)
{
    const AppBundleList list = AppBundleList::Parse(R"({"bundles": ["a.bundle", "b.bundle"], "other": 1})");
    EXPECT_EQ(list.version, "");
    EXPECT_EQ(list.bundles, (std::vector<std::string> {"a.bundle", "b.bundle"}));
}

TEST_F(AppBundleListTest, HostileListsFailWithTheListErrorNamingTheFile)
{
    const std::string cases[] = {
        R"({"version": "1", "bundles": ["a.bundle"], "size": 1e400})",
        R"({"bundles": [1e30]})",
        R"({"version": 2})",
        "{\"bundles\": [\"\xff.bundle\"]}",
        "{\"bundles\": " + std::string(600, '[') + std::string(600, ']') + "}",
        R"({"bundles": ["a.bundle")",
        "",
        "[]",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        try {
            AppBundleList::Parse(text);
            ADD_FAILURE() << "parsed";
        } catch (const AppBundleListError& error) {
            EXPECT_NE(std::string(error.what()).find("bundle_list.json"), std::string::npos) << error.what();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "not a bundle-list error: " << error.what();
        }
    }
}

TEST_F(AppBundleListTest, FailuresNameTheFile)
{
    Build(Description());
    WriteText(Package() / "bundle_list.json", R"({"version": "1.0", "bundles": [1]})");
    try {
        AppBundleList::LoadBuiltInBundleList();
        FAIL() << "a list of numbers is no bundle list";
    } catch (const AppBundleListError& error) {
        EXPECT_NE(std::string(error.what()).find("bundle_list.json"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("bundles"), std::string::npos) << error.what();
    }

    fs::remove(Package() / "bundle_list.json");
    try {
        AppBundleList::LoadBuiltInBundleList();
        FAIL() << "the file is gone";
    } catch (const engine::sdk::PackagedFileNotFoundError& error) {
        EXPECT_NE(std::string(error.what()).find("bundle_list.json"), std::string::npos) << error.what();
    }
}

} // namespace
} // namespace GameCore::test
