// Shared loads of one content asset through counted handles, and their release by the map.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "ScriptsGameCore/Common/SharedResource.h"
#include "engine/content/Content.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Engine.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"
#include "tools/ContentBuilder.h"

namespace GameCore {
namespace {

using engine::content::AssetReference;
using engine::content::TextAsset;
using engine::json::Json;
using Map = SharedResourceMap<std::string, TextAsset>;

// Gives each test an engine with two small text assets, a.txt and b.txt, built into a content
// package and ready to load.
class SharedResourceTest : public ::testing::Test {
public:
    SharedResourceTest() : engine_(std::make_unique<engine::Engine>(gctest::TestEngineOptions(dir_.Path())))
    {
        std::ofstream(dir_ / "a.txt") << "alpha";
        std::ofstream(dir_ / "b.txt") << "beta";
        Json entries = Json::array({{{"address", "Texts/a.txt"}, {"source", "a.txt"}, {"kind", "text"}},
            {{"address", "Texts/b.txt"}, {"source", "b.txt"}, {"kind", "text"}}});
        Json description = {{"groups", Json::array({{{"name", "texts"}, {"entries", entries}}})}};
        tools::BuildOptions options;
        options.packageDir = engine_->Options().streamingAssetsPath;
        // The package has to be in the streaming assets folder before Content is initialised,
        // because that is where its contents are looked up.
        tools::ContentBuilder::Build(tools::ContentDescription::FromJson(description, dir_.Path()), options);
        auto init = engine::content::Content::InitializeAsync();
        Pump();
        init.Release();
    }
    // Left to member order, log_ would be destroyed before engine_. The explicit reset ends the
    // engine while the recorder and the folder still exist.
    ~SharedResourceTest() override { engine_.reset(); }

    void Pump()
    {
        // Loads finish during ticks, so a test has to pump before it looks at results; ten ticks
        // make one second of engine time.
        for (int i = 0; i < 10; ++i)
            engine_->Tick(0.1f);
    }
    int Releases() const
    {
        int n = 0;
        // rfind with position 0 matches only at the start of the text, so this counts the entries
        // that begin with the prefix.
        for (const auto& e : log_.entries)
            n += e.condition.rfind("Release asset: ", 0) == 0 ? 1 : 0;
        return n;
    }

    gctest::TempDir dir_;
    std::unique_ptr<engine::Engine> engine_;
    gctest::LogRecorder log_;
};

TEST_F(SharedResourceTest, TwoHandlesShareOneLoadAndBothAreCalledOnce)
{
    Map map;
    auto first = map.Add("a", AssetReference("Texts/a.txt"));
    auto second = map.Get("a");
    ASSERT_TRUE(second);
    int firstCalls = 0, secondCalls = 0;
    first->Load([&] { ++firstCalls; });
    second->Load([&] { ++secondCalls; });
    EXPECT_FALSE(first->isReady());
    Pump();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 1);
    ASSERT_TRUE(first->isReady());
    EXPECT_EQ(first->asset()->Text(), "alpha");
    // Comparing the raw pointers shows one shared asset, not two loads with equal text.
    EXPECT_EQ(second->asset().Get(), first->asset().Get());

    // A finished load calls no late subscriber and is not started again.
    int late = 0;
    first->Load([&] { ++late; });
    Pump();
    EXPECT_EQ(late, 0);
    EXPECT_TRUE(first->isReady());
}

TEST_F(SharedResourceTest, AnExistingKeyKeepsItsFirstReferenceAndAnAbsentKeyGivesNone)
{
    Map map;
    auto first = map.Add("k", AssetReference("Texts/a.txt"));
    // The second reference is ignored: the handle joins the existing entry, so it loads "alpha"
    // and the count stays at 1.
    auto again = map.Add("k", AssetReference("Texts/b.txt"));
    again->Load();
    Pump();
    EXPECT_EQ(again->asset()->Text(), "alpha");
    EXPECT_EQ(map.Get("absent"), nullptr);
    EXPECT_EQ(map.Count(), 1u);
}

TEST_F(SharedResourceTest, ClearUnusedReleasesOnlyWhatNoHandleHolds)
{
    Map map;
    auto a = map.Add("a", AssetReference("Texts/a.txt"));
    auto b = map.Add("b", AssetReference("Texts/b.txt"));
    a->Load();
    b->Load();
    Pump();
    a->Dispose();
    a->Dispose(); // twice: no effect on the count
    // Giving up a share only makes an entry unused; this call is what removes it and releases its
    // asset. The entry for b still has a handle and stays.
    map.ClearUnused();
    EXPECT_EQ(Releases(), 1);
    EXPECT_EQ(map.Get("a"), nullptr);
    EXPECT_TRUE(b->isReady());
    EXPECT_EQ(map.Count(), 1u);
    b.reset(); // a handle let go gives up its share too
    map.ClearUnused();
    EXPECT_EQ(Releases(), 2);
    EXPECT_EQ(map.Count(), 0u);
    EXPECT_EQ(engine::content::Content::GetResourceManager().ActiveLoadCount(), 0u);
}

TEST_F(SharedResourceTest, ClearAllDetachesLiveHandles)
{
    Map map;
    auto a = map.Add("a", AssetReference("Texts/a.txt"));
    a->Load();
    Pump();
    // Live handles do not protect an entry here. They stay valid objects but are cut off: not
    // ready, without an asset, and a later Load only logs a warning.
    map.ClearAll();
    EXPECT_EQ(Releases(), 1);
    EXPECT_FALSE(a->isReady());
    EXPECT_FALSE(a->asset());
    a->Load();
    EXPECT_TRUE(log_.Contains(engine::LogType::Warning, "Shared resource is disposed."));
    a->Dispose();
    map.ClearAll();
    // Still 1: neither disposing a detached handle nor clearing the empty map releases the asset a
    // second time.
    EXPECT_EQ(Releases(), 1);
}

TEST_F(SharedResourceTest, AHandleDisposedWhileLoadingIsNeverCalledBack)
{
    Map map;
    auto gone = map.Add("a", AssetReference("Texts/a.txt"));
    auto stays = map.Get("a");
    int goneCalls = 0, staysCalls = 0;
    gone->Load([&] { ++goneCalls; });
    gone->Load([&] { ++goneCalls; }); // a second registration, removed as well
    stays->Load([&] { ++staysCalls; });
    // Removes both callbacks of this handle and leaves the load running for the other one.
    // Destroying a handle, as done below, has the same effect as disposing it.
    gone->Dispose();
    auto destroyed = map.Get("a");
    destroyed->Load([&] { ++goneCalls; });
    destroyed.reset();
    Pump();
    EXPECT_EQ(goneCalls, 0);
    EXPECT_EQ(staysCalls, 1);
}

TEST_F(SharedResourceTest, BadReferencesAndFailedLoads)
{
    Map map;
    auto empty = map.Add("empty", AssetReference());
    int calls = 0;
    // An empty reference is accepted by Add and rejected only here, with a warning and no
    // callback.
    empty->Load([&] { ++calls; });
    EXPECT_TRUE(log_.Contains(engine::LogType::Warning, "Invalid asset reference."));
    auto missing = map.Add("missing", AssetReference("Texts/none.txt"));
    missing->Load([&] { ++calls; });
    Pump();
    EXPECT_EQ(calls, 0);
    // Ready means that loading has ended, not that it succeeded. After a failed load no callback
    // runs and the asset is null, so callers must check the asset itself.
    EXPECT_TRUE(missing->isReady());
    EXPECT_FALSE(missing->asset());
}

} // namespace
} // namespace GameCore
