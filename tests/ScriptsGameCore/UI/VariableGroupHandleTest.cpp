/*
 * Looks up and writes localization variables through dotted paths such as global.stats.hp, where
 * each part but the last must name a group. The fixture registers one group with a second nested
 * inside it, and the tests read results back through the same handle. Lookups that succeed are
 * cached, so the cache test first resolves a path and then replaces, changes or destroys a group
 * on it. The final test goes through a managed view and the manager's own handle instead of the
 * fixture.
 */
#include "ScriptsGameCore/UI/VariableGroupHandle.h"

#include <gtest/gtest.h>

#include <memory>

#include "UITestWorld.h"
#include "engine/localization/Variables.h"
#include "engine/localization/VariablesGroupAsset.h"

namespace GameCore::testing {
namespace {

using engine::LogType;
using engine::localization::BoolVariable;
using engine::localization::FloatVariable;
using engine::localization::IntVariable;
using engine::localization::NestedVariablesGroup;
using engine::localization::StringVariable;
using engine::localization::VariablesGroupAsset;

// global: {name: "Ann", level: 3, ratio: 0.5, on: false, stats: {hp: 10}}
class VariableGroupHandleTest : public ::testing::Test {
protected:
    // The groups belong to the unique_ptr members; the handle and the nested variable get
    // references made from raw pointers. Resetting a pointer therefore unloads the group even
    // though it is still registered.
    VariableGroupHandleTest()
    {
        stats->Add("hp", std::make_shared<IntVariable>(10));
        global->Add("name", std::make_shared<StringVariable>("Ann"));
        global->Add("level", std::make_shared<IntVariable>(3));
        global->Add("ratio", std::make_shared<FloatVariable>(0.5f));
        global->Add("on", std::make_shared<BoolVariable>(false));
        global->Add("stats", std::make_shared<NestedVariablesGroup>(engine::Ref<VariablesGroupAsset>(stats.get())));
        handle.AddGroup("global", engine::Ref<VariablesGroupAsset>(global.get()));
    }

    // Null when the path finds no variable or finds one of another type. Callers that dereference
    // the result at once rely on both being right.
    template<class T> T* As(const std::string& path) { return dynamic_cast<T*>(handle.GetVariable(path).variable); }

    // Members are destroyed in reverse order: the handle goes before the groups it refers to, and
    // the world goes last.
    UITestWorld world;
    std::unique_ptr<VariablesGroupAsset> stats = std::make_unique<VariablesGroupAsset>();
    std::unique_ptr<VariablesGroupAsset> global = std::make_unique<VariablesGroupAsset>();
    VariableGroupHandle handle;
};

TEST_F(VariableGroupHandleTest, PathsResolveThroughNestedGroups)
{
    const struct {
        const char* path;
        bool found;
        const char* warning; // "" for none
    } rows[] = {
        {"global.name", true, ""},
        {"global.stats.hp", true, ""},
        {"global.stats", true, ""},
        {"global.name.first", false, "Variable not found: first (global.name.first)"},
        {"global.missing", false, "Variable not found: missing (global.missing)"},
        {"nope.name", false, "Variable not found: nope (nope.name)"},
        {"global..name", false, "Variable not found:  (global..name)"},
    };
    // Each row gets its own recorder, so a warning from one path cannot satisfy another. The
    // warning names the part that failed and then the whole path: global.name.first fails at first
    // because name is a text and not a group, and global..name fails at its empty middle part,
    // which leaves two spaces in the message.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        gctest::LogRecorder log;
        EXPECT_EQ(static_cast<bool>(handle.GetVariable(row.path)), row.found);
        // Tests the first character, so an empty text means that no warning may be logged.
        if (*row.warning)
            EXPECT_TRUE(log.Contains(LogType::Warning, row.warning));
        else
            EXPECT_EQ(log.Count(LogType::Warning), 0);
    }
    VariableGroupHandle::Variable top = handle.GetVariable("global");
    EXPECT_EQ(top.group, global.get()) << "a one-part path names the group itself";
    EXPECT_FALSE(top.variable);
    gctest::LogRecorder log;
    // The table has already missed on this path once; it must warn again.
    handle.GetVariable("nope.name");
    EXPECT_EQ(log.Count(LogType::Warning), 1) << "misses are not cached";
}

TEST_F(VariableGroupHandleTest, SetVariableWritesOnlyTheMatchingKind)
{
    handle.SetVariable("global.name", "Bob");
    handle.SetVariable("global.level", 7);
    handle.SetVariable("global.ratio", 0.25f);
    handle.SetVariable("global.on", true);
    handle.SetVariable("global.stats.hp", 12);
    EXPECT_EQ(As<StringVariable>("global.name")->Value(), "Bob");
    EXPECT_EQ(As<IntVariable>("global.level")->Value(), 7);
    // 0.25 has an exact float representation, so plain equality works.
    EXPECT_EQ(As<FloatVariable>("global.ratio")->Value(), 0.25f);
    EXPECT_TRUE(As<BoolVariable>("global.on")->Value());
    EXPECT_EQ(As<IntVariable>("global.stats.hp")->Value(), 12);

    gctest::LogRecorder log;
    // Three mismatches: a number for a text, a text for a number, and a bool for a path that ends
    // at a group and has no variable.
    handle.SetVariable("global.name", 5);
    handle.SetVariable("global.level", "text");
    handle.SetVariable("global", true);
    EXPECT_EQ(As<StringVariable>("global.name")->Value(), "Bob");
    EXPECT_EQ(As<IntVariable>("global.level")->Value(), 7);
    EXPECT_EQ(log.Count(LogType::Warning), 0) << "a wrong kind is left alone silently";
}

// The cache never answers with a variable of a group that was replaced, changed or unloaded.
TEST_F(VariableGroupHandleTest, TheCacheFollowsTheGroups)
{
    // Resolving the path first puts it in the cache; without this the replacement below would
    // prove nothing.
    IntVariable* first = As<IntVariable>("global.level");
    ASSERT_TRUE(first);
    auto other = std::make_unique<VariablesGroupAsset>();
    other->Add("level", std::make_shared<IntVariable>(99));
    handle.AddGroup("global", engine::Ref<VariablesGroupAsset>(other.get()));
    EXPECT_EQ(As<IntVariable>("global.level")->Value(), 99) << "the replaced group is not named";

    // Registers the original group again, so that the next lookups resolve through it and its
    // nested group.
    handle.AddGroup("global", engine::Ref<VariablesGroupAsset>(global.get()));
    ASSERT_TRUE(As<IntVariable>("global.stats.hp"));
    // The change is made in stats while the path starts at global, so a cached entry must depend
    // on every group it passed through and not only on the registered one.
    stats->Remove("hp");
    gctest::LogRecorder log;
    EXPECT_FALSE(handle.GetVariable("global.stats.hp")) << "a nested group's change drops the entry";
    EXPECT_TRUE(log.Contains(LogType::Warning, "Variable not found: hp (global.stats.hp)"));

    ASSERT_TRUE(As<StringVariable>("global.name"));
    // Destroys the group while the handle still lists it and has just cached one of its variables.
    global.reset();
    EXPECT_FALSE(handle.GetVariable("global.name")) << "an unloaded group is not named";
}

TEST(VariableGroupHandleViewTest, ViewsSetTheManagersGlobalVariables)
{
    UITestWorld world;
    auto view = world.Open("A");
    ASSERT_TRUE(view->VariableHandle());
    view->SetVariable("g.player", "Ann");
    // Written through g and read through global, so finding the value shows that both names lead
    // to the same group.
    auto* player = dynamic_cast<StringVariable*>(view->VariableHandle()->GetVariable("global.player").variable);
    ASSERT_TRUE(player) << "the authored group is registered as global and g";
    EXPECT_EQ(player->Value(), "Ann");
    world.Manager().CloseView("A");
    EXPECT_FALSE(view->VariableHandle()) << "a closed view has no handle; SetVariable does nothing";
}

} // namespace
} // namespace GameCore::testing
