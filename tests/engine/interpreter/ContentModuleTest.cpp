// Modules and their metadata as the content build puts them into bundles, loaded back through the
// content system in the order the patch flow uses: metadata, modules, then the initializer template.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/content/Content.h"
#include "engine/content/TextAsset.h"
#include "engine/json/Json.h"
#include "tests/engine/interpreter/InterpreterFixture.h"
#include "tools/ContentBuilder.h"

namespace engine::interpreter::testing {
namespace {

using engine::content::AsyncOperationHandle;
using engine::content::Content;
using engine::content::TextAsset;
using engine::json::Json;

// Extends the interpreter fixture with a bundle build and blocking loads. A test calls Build
// before it initializes Content, because the build writes into the folder that the engine uses as
// its streaming assets path.
class ContentModules : public InterpreterFixture {
public:
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the build reads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

    // A gameplay group: the initializer template, one or two modules and the metadata of `described`.
    Json Description(const std::vector<std::string>& described)
    {
        // The labels are what ForEachText later selects by. The metadata entry has no source,
        // because the build makes it from the modules listed in `described`. extra.lua is packed
        // even when `described` leaves it out, which gives the refusal test a module without a
        // record.
        Json entries = Json::array({
            {{"address", "Assets/Code/main.lua"}, {"source", "main.lua"}, {"kind", "text"}, {"labels", {"module"}}},
            {{"address", "Assets/Code/extra.lua"}, {"source", "extra.lua"}, {"kind", "text"}, {"labels", {"module"}}},
            {{"address", "Assets/Code/metadata.json"}, {"kind", "module_metadata"}, {"labels", {"aot_module"}},
                {"modules", described}},
            {{"address", "Assets/game_initializer.prefab"}, {"source", "initializer.json"}, {"kind", "template"}},
        });
        return {{"groups", Json::array({{{"name", "gameplay"}, {"entries", entries}}})}};
    }

    void Build(const Json& description)
    {
        Write("main.lua",
            "local G = engine.RegisterComponent('Gameplay.GameInitializer', {title = ''})\n"
            "function G:Start() engine.Log('gameplay started: ' .. self.title) end\n");
        Write("extra.lua", "engine.Log('extra ran')");
        // The component type must equal the name main.lua registers. The title field replaces the
        // script's empty default, so Start logs "gameplay started: demo".
        Write("initializer.json", R"({"name": "GameInitializer",
            "components": [{"type": "Gameplay.GameInitializer", "fields": {"title": "demo"}}]})");
        tools::BuildOptions options;
        options.packageDir = engine_->Options().streamingAssetsPath;
        // The fixture's engine trusts this publisher, so the built metadata gets past the
        // signature check in LoadMetadata.
        options.signingKeyFile = publisher_.KeyFile();
        tools::ContentBuilder::Build(tools::ContentDescription::FromJson(description, dir_.Path()), options);
    }

    template<class H> void Await(const H& handle)
    {
        // Operations finish while the engine ticks. The limit of 50 frames turns one that never
        // finishes into a failed assertion instead of a hang.
        for (int i = 0; i < 50 && !handle.IsDone(); ++i)
            Tick();
        ASSERT_TRUE(handle.IsDone());
    }

    // Loads every text asset under `label` and hands its address and text to `use`.
    template<class F> void ForEachText(const char* label, F use)
    {
        // The type filter keeps other kinds of asset under the same label out of the loop.
        auto locations = Content::LoadResourceLocationsAsync(label, content::ResourceTypeOf<TextAsset>());
        Await(locations);
        for (const auto& location : locations.Result()) {
            auto asset = Content::LoadAssetAsync<TextAsset>(location);
            Await(asset);
            ASSERT_TRUE(asset.Result());
            // The text is used before the release below, so `use` must copy whatever it wants to
            // keep.
            use(std::string(location->PrimaryKey()), asset.Result()->Text());
            asset.Release();
        }
        locations.Release();
    }
};

TEST_F(ContentModules, MetadataAndModulesFromABundleHandControlToTheGameplay)
{
    Build(Description({"Assets/Code/main.lua", "Assets/Code/extra.lua"}));
    auto init = Content::InitializeAsync();
    Await(init);
    std::vector<std::string> results;
    ForEachText("aot_module", [&](const std::string&, const std::string& text) {
        // Collecting names instead of codes makes a mismatch readable. One "OK" is expected for
        // two modules, since a single metadata entry describes both.
        results.emplace_back(MetadataResultName(Scripts().LoadMetadata(text, MetadataMode::SuperSet)));
    });
    EXPECT_EQ(results, (std::vector<std::string> {"OK"}));
    // This has to follow the metadata, because a module without a loaded record is refused.
    ForEachText("module", [&](const std::string& name, const std::string& text) { Scripts().LoadModule(name, text); });
    EXPECT_EQ(Logged("extra ran"), 1);

    // The template refers to a component type that exists only once main.lua has run, so it is
    // instantiated last.
    auto initializer = Content::InstantiateAsync("Assets/game_initializer.prefab");
    Await(initializer);
    ASSERT_TRUE(initializer.Result());
    // Start has not run when the instance is ready; this frame gives it the chance.
    Tick();
    EXPECT_EQ(Logged("gameplay started: demo"), 1);
    EXPECT_EQ(Exceptions().size(), 0u);
    initializer.Release();
    init.Release();
}

TEST_F(ContentModules, AModuleTheMetadataDoesNotDescribeIsRefused)
{
    Build(Description({"Assets/Code/main.lua"}));
    auto init = Content::InitializeAsync();
    Await(init);
    ForEachText("aot_module", [&](const std::string&, const std::string& text) {
        EXPECT_EQ(Scripts().LoadMetadata(text, MetadataMode::SuperSet), MetadataResult::OK);
    });
    std::vector<std::string> refused;
    ForEachText("module", [&](const std::string& name, const std::string& text) {
        // Catching inside the callback lets the loop go on after a refusal, so the outcome does
        // not depend on the order in which the locations arrive.
        try {
            Scripts().LoadModule(name, text);
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.Kind(), ScriptErrorKind::Refused);
            refused.push_back(e.Where());
        }
    });
    // Where() gives the module's address. main.lua is absent from the list, so the refusal hits
    // only the module without a record.
    EXPECT_EQ(refused, (std::vector<std::string> {"Assets/Code/extra.lua"}));
    EXPECT_EQ(Logged("extra ran"), 0);
    init.Release();
}

TEST_F(ContentModules, TheBuildRefusesMetadataOfModulesItDoesNotHave)
{
    // Three bad lists: an address that is not in the group, one that is there but is a template,
    // and no modules at all. Each error has to name the metadata entry, not just the module.
    for (const auto& modules : {std::vector<std::string> {"Assets/Code/missing.lua"},
             std::vector<std::string> {"Assets/game_initializer.prefab"}, std::vector<std::string> {}}) {
        SCOPED_TRACE(modules.empty() ? "none" : modules[0]);
        try {
            Build(Description(modules));
            FAIL() << "the build went through";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Assets/Code/metadata.json"), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace engine::interpreter::testing
