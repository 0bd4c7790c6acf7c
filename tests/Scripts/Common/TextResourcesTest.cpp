// The text-asset resources hook: installed before the first scene, serving the text renderer's
// settings, fonts, materials and sprite assets from the content system by name.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "Scripts/Common/TextResourcesInitializer.h"
#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/text/FontAsset.h"
#include "engine/text/SpriteAsset.h"
#include "engine/text/TextSettings.h"
#include "engine/text/UIText.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"
#include "tools/ContentBuilder.h"

namespace GameCore {
namespace {

using engine::content::Content;
using engine::json::Json;
using engine::text::FontAsset;
using engine::text::Material;
using engine::text::Resources;
using engine::text::SpriteAsset;

// These tests run the text resources hook inside a real engine whose files live in a temporary
// folder. A test describes its assets as a list; the fixture writes each one out as a JSON source,
// has the content builder pack them, and then initialises the content system over the result. From
// there the tests load by name through the text renderer's resource calls and check both the
// handles they get back and the messages logged. Most tests build before they initialise, while
// the patch test reverses parts of that order on purpose to see the lookup built again.
struct Asset {
    std::string address;
    std::string type; // config type
    std::string label;
    Json fields = Json::object();
};

class TextResources : public ::testing::Test {
public:
    // Members are initialised in declaration order, so the folder exists before the engine's
    // options are made from its path. The recorder comes last and so holds nothing logged while
    // the engine was starting.
    TextResources() : engine_(std::make_unique<engine::Engine>(gctest::TestEngineOptions(dir_.Path())))
    {
        engine::text::RegisterTextTypes();
    }
    // The engine is shut down here, while the recorder and the folder still exist. Left to the
    // members' own destruction, the recorder would go before the engine.
    ~TextResources() override { engine_.reset(); }

    tools::BuildResult Build(
        const std::vector<Asset>& assets, const std::filesystem::path& packageDir, const std::string& group)
    {
        Json entries = Json::array();
        int n = 0;
        for (const auto& a : assets) {
            // The group name starts each file name, "text0.json" or "patch0.json", so a second
            // build in the same folder does not overwrite the sources of the first.
            const std::string source = group + std::to_string(n++) + ".json";
            // The stream is a temporary: it is flushed and closed at the end of this statement,
            // before the builder reads the file.
            std::ofstream(dir_ / source) << Json {{"type", a.type}, {"fields", a.fields}}.dump();
            Json entry = {{"address", a.address}, {"source", source}, {"kind", "config"}};
            // An empty label leaves the key out altogether, which makes an asset that can be
            // reached by address but not through a label.
            if (!a.label.empty())
                entry["labels"] = Json::array({a.label});
            entries.push_back(entry);
        }
        Json description = {{"groups", Json::array({{{"name", group}, {"entries", entries}}})}};
        tools::BuildOptions options;
        options.packageDir = packageDir;
        return tools::ContentBuilder::Build(tools::ContentDescription::FromJson(description, dir_.Path()), options);
    }
    void BuildAndStart(const std::vector<Asset>& assets)
    {
        Build(assets, engine_->Options().streamingAssetsPath, "text");
        auto init = Content::InitializeAsync();
        init.WaitForCompletion();
        init.Release();
    }
    static std::shared_ptr<TextResourcesAPI> Hook() { return TextResourcesInitializer::Installed(); }

    gctest::TempDir dir_;
    std::unique_ptr<engine::Engine> engine_;
    gctest::LogRecorder log_;
};

const char* kFont = "engine.text.FontAsset";
const char* kMaterial = "engine.text.Material";
const char* kSprite = "engine.text.SpriteAsset";

TEST_F(TextResources, InstalledAtEveryEngineStart)
{
    ASSERT_TRUE(Hook());
    EXPECT_EQ(Resources::Override(), Hook());
}

TEST(TextResourcesName, KeysAreTheRenderersHash)
{
    // The hash starts at 0 and each unit applies hash * 33, then XOR with the unit. "ab" gives 97
    // * 33 = 3201, XOR 98 = 3299. "aB" gives 3201 XOR 66 = 3267, and "ba" gives 98 * 33 = 3234,
    // XOR 97 = 3267 as well.
    EXPECT_EQ(TextResourcesAPI::NameKey(""), 0);
    EXPECT_EQ(TextResourcesAPI::NameKey("a"), 97);
    EXPECT_EQ(TextResourcesAPI::NameKey("ab"), (97 * 33) ^ 98);
    EXPECT_EQ(TextResourcesAPI::NameKey("aB"), TextResourcesAPI::NameKey("ba")) << "a known collision";
    EXPECT_NE(TextResourcesAPI::NameKey("Alpha"), TextResourcesAPI::NameKey("alpha"));
    // Characters count as UTF-16 code units: one for U+00E9, two for U+1F600.
    EXPECT_EQ(TextResourcesAPI::NameKey("\xC3\xA9"), 0xE9);
    // The surrogate pair is hashed as two steps, first 0xD83D and then 0xDE00. Unsigned arithmetic
    // is used before the cast to the signed key.
    EXPECT_EQ(TextResourcesAPI::NameKey("\xF0\x9F\x98\x80"), static_cast<std::int32_t>((0xD83Du * 33u) ^ 0xDE00u));
}

TEST_F(TextResources, TheNameTableServesFontsMaterialsAndSpritesByFileName)
{
    // The order of the list matters: for a shared file name the earlier entry keeps the name and
    // the later one is refused with an error.
    BuildAndStart({
        {"Fonts/Alpha.asset", kFont, "text_fonts"}, {"Other/Alpha.asset", kFont, "text_fonts"}, // same name: refused
        {"Fonts/Beta.asset", kFont, "text_fonts"},
        {"Fonts/Beta.mat", kMaterial, "text_fonts"}, // same name as a font: refused
        {"Fonts/Outline.MAT", kMaterial, "text_fonts"}, // the extension test ignores case
        {"Fonts/Wrong.txt", kFont, "text_fonts"}, // no ".asset"
        {"Sprites/Icons.asset", kSprite, "text_sprites"}, {"Loose/Plain.mat", kMaterial, ""}, // under no label
    });
    // With a built-in "Plain" present as well as the unlabelled one in content, the failed load
    // below proves that neither source is consulted for a material outside the name table.
    Resources::AddBuiltIn("Plain", std::make_unique<Material>());

    auto alpha = Resources::Load<FontAsset>("Somewhere/Else/Alpha.ttf");
    ASSERT_TRUE(alpha) << "found by file name, whatever the folder and extension";
    EXPECT_EQ(alpha->GetName(), "Alpha");
    EXPECT_FALSE(Resources::Load<FontAsset>("alpha")) << "case matters";
    EXPECT_TRUE(Resources::Load<Material>("Fonts & Materials/Outline"));
    EXPECT_FALSE(Resources::Load<Material>("Beta")) << "the name belongs to the font";
    EXPECT_FALSE(Resources::Load<FontAsset>("Wrong"));
    EXPECT_TRUE(Resources::Load<SpriteAsset>("Icons"));
    EXPECT_FALSE(Resources::Load<SpriteAsset>("Alpha")) << "registered with another type";
    EXPECT_FALSE(Resources::Load<Material>("Plain")) << "no fallback to the built-in resources";
    EXPECT_TRUE(log_.Contains(engine::LogType::Error,
        "Trying to register multiple font assets: Other/Alpha.asset - engine.text.FontAsset. Required type: "
        "engine.text.FontAsset"));
    // The message has the same wording for a refused material; only the address and the type
    // differ.
    EXPECT_TRUE(log_.Contains(engine::LogType::Error,
        "Trying to register multiple font assets: Fonts/Beta.mat - engine.text.Material. Required type: "
        "engine.text.Material"));
    EXPECT_TRUE(log_.Contains(engine::LogType::Log, "Loading Text Font: Somewhere/Else/Alpha.ttf"));
}

TEST_F(TextResources, NamesWhoseHashesCollideAreToldApartByName)
{
    // Both names hash to 3267, so a table that compared only keys would refuse the second font as
    // a duplicate or return the wrong one. The absence of errors shows that the names themselves
    // are compared.
    BuildAndStart({{"Fonts/aB.asset", kFont, "text_fonts"}, {"Fonts/ba.asset", kFont, "text_fonts"}});
    auto first = Resources::Load<FontAsset>("aB");
    auto second = Resources::Load<FontAsset>("ba");
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->GetName(), "aB");
    EXPECT_EQ(second->GetName(), "ba");
    EXPECT_EQ(log_.Count(engine::LogType::Error), 0);
}

TEST_F(TextResources, SettingsAreSearchedUntilFoundAndOtherTypesGoToTheDefault)
{
    BuildAndStart({{"Fonts/Alpha.asset", kFont, "text_fonts"}});
    EXPECT_FALSE(Resources::Load<engine::text::TextSettings>("Text Settings"));
    EXPECT_FALSE(Resources::Load<engine::text::TextSettings>("Text Settings"));
    // Two requests give two errors: a failed search for the settings is not remembered, so the
    // next request searches again.
    EXPECT_EQ(log_.Count(engine::LogType::Error), 2);
    EXPECT_TRUE(log_.Contains(engine::LogType::Error, "Text Settings not found at: Text Settings"));

    // A texture is not one of the types the hook looks up in content, so the request reaches the
    // built-in resources and returns the very object added here.
    auto texture = Resources::AddBuiltIn("Textures/Sky", std::make_unique<engine::Texture2D>(2, 2));
    EXPECT_EQ(Resources::Load<engine::Texture2D>("Textures/Sky").Get(), texture.Get());
}

TEST_F(TextResources, AFirstTextTakesTheSettingsDefaultFontFromContent)
{
    // The settings carry no label and are found by their address, while the font they name is
    // found through the name table. The point size of 48 marks the font as the one from content.
    BuildAndStart({{"Text Settings", "engine.text.TextSettings", "", {{"defaultFontAssetName", "Alpha"}}},
        {"Fonts/Alpha.asset", kFont, "text_fonts", {{"pointSize", 48}}}});
    // Adding the component is what triggers the chain: the settings are loaded, their default font
    // name is read, and that font is requested.
    auto text = engine::GameObject::Create("Title")->AddComponent<engine::text::UIText>();
    ASSERT_TRUE(text->Font());
    EXPECT_EQ(text->Font()->PointSize(), 48);
    EXPECT_EQ(text->FontSharedMaterial(), text->Font()->Material());
    EXPECT_TRUE(log_.Contains(engine::LogType::Log, "Loading Text Settings: Text Settings"));
}

TEST_F(TextResources, ALookupBuiltBeforeTheContentWasReadyAndAfterAPatchFindsNewFonts)
{
    // Before initialisation there are no locators: the request finds nothing...
    Build({{"Fonts/Alpha.asset", kFont, "text_fonts"}}, engine_->Options().streamingAssetsPath, "text");
    // This request makes the hook build a lookup with nothing in it. Keeping that empty result
    // would make the same request fail after initialisation too.
    EXPECT_FALSE(Resources::Load<FontAsset>("Alpha"));
    // ...and the lookup is built again once they are there.
    auto init = Content::InitializeAsync();
    init.WaitForCompletion();
    init.Release();
    EXPECT_TRUE(Resources::Load<FontAsset>("Alpha"));

    // A catalog that adds a font.
    auto patch = Build({{"Fonts/Gamma.asset", kFont, "text_fonts"}},
        engine_->Options().persistentDataPath / "content" / "patch", "patch");
    // Its bundle is where the package's bundles are.
    for (const auto& bundle : patch.bundles)
        std::filesystem::copy_file(
            bundle.path, engine_->Options().streamingAssetsPath / "content" / "LinuxPlayer" / bundle.name);
    // Copying the bundle is not enough, since no loaded catalog mentions Gamma yet. The miss also
    // means a lookup without Gamma already exists when the patch catalog arrives.
    EXPECT_FALSE(Resources::Load<FontAsset>("Gamma"));
    auto added = Content::LoadContentCatalogAsync(patch.packageCatalog.string());
    // The wait is bounded to ten ticks of 0.1 s, so a load that never ends fails the status check
    // below instead of hanging the test.
    for (int i = 0; i < 10 && !added.IsDone(); ++i)
        engine_->Tick(0.1f);
    ASSERT_EQ(added.Status(), engine::content::AsyncOperationStatus::Succeeded);
    added.Release();
    auto gamma = Resources::Load<FontAsset>("Gamma");
    ASSERT_TRUE(gamma);
    EXPECT_EQ(gamma->GetName(), "Gamma");
}

TEST_F(TextResources, LoadsAreKeptUntilReleased)
{
    BuildAndStart({{"Fonts/Alpha.asset", kFont, "text_fonts"}});
    auto first = Resources::Load<FontAsset>("Alpha");
    auto again = Resources::Load<FontAsset>("Alpha");
    // The second load returns the same object, not another copy.
    EXPECT_EQ(first.Get(), again.Get());
    auto& manager = Content::GetResourceManager();
    EXPECT_GT(manager.ActiveLoadCount(), 0u);
    // The hook holds the loads on behalf of its callers, so releasing them here drops the count to
    // zero even though two handles are still in scope. Those handles do not keep the font alive:
    // the first one tests false afterwards.
    Hook()->ReleaseOperations();
    engine_->Tick(0.1f);
    EXPECT_EQ(manager.ActiveLoadCount(), 0u);
    EXPECT_FALSE(first);
    Hook()->ReleaseOperations(); // nothing left to release
    EXPECT_EQ(manager.ActiveLoadCount(), 0u);
}

} // namespace
} // namespace GameCore
