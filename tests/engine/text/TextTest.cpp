// Fonts, materials, sprite assets and settings as content objects, UI texts, and the resources
// facade with its replaceable hook.
#include <gtest/gtest.h>

#include "engine/content/ConfigAsset.h"
#include "engine/content/ContentError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/text/FontAsset.h"
#include "engine/text/Resources.h"
#include "engine/text/SpriteAsset.h"
#include "engine/text/TextSettings.h"
#include "engine/text/UIText.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace {

using engine::Ref;
using engine::content::ConfigRegistry;
using engine::text::FontAsset;
using engine::text::Material;
using engine::text::Resources;
using Json = nlohmann::ordered_json;

// Types are registered in the constructor body, which runs after the members are built, so the
// engine already exists by then. Make depends on that registration, because it creates assets by
// type name.
class TextTest : public ::testing::Test {
protected:
    TextTest() { engine::text::RegisterTextTypes(); }

    // Hands the registry's object over to a pointer of the concrete type. The cast is unchecked,
    // so T has to be the class that the type string names.
    template<class T> std::unique_ptr<T> Make(const char* type, const char* fields, const char* name)
    {
        auto made = ConfigRegistry::Create(type, Json::parse(fields), name);
        return std::unique_ptr<T>(static_cast<T*>(made.release()));
    }

    gctest::TempDir temp_ {"gc_text"};
    engine::Engine engine_ {gctest::TestEngineOptions(temp_.Path())};
};

TEST_F(TextTest, AFontHasAnAtlasOfItsSizeAndAMaterialBoundToIt)
{
    auto font = Make<FontAsset>("engine.text.FontAsset", R"({"faceName": "Alpha", "pointSize": 40, "atlasWidth": 256,
        "atlasHeight": 128, "material": {"shader": "Distance Field", "colors": {"_FaceColor": [1, 0, 0, 1]},
        "keywords": ["OUTLINE_ON"]}})",
        "Alpha-Regular");
    EXPECT_EQ(font->PointSize(), 40);
    ASSERT_TRUE(font->AtlasTexture());
    EXPECT_EQ(font->AtlasTexture()->Width(), 256);
    EXPECT_EQ(font->AtlasTexture()->Height(), 128);
    ASSERT_TRUE(font->Material());
    // The material must refer to the very texture the font holds, not to another one of equal
    // size.
    EXPECT_EQ(font->Material()->MainTexture(), font->AtlasTexture());
    EXPECT_EQ(font->Material()->GetColor(Material::PropertyToID("_FaceColor")), engine::Color::Red());
    EXPECT_TRUE(font->Material()->IsKeywordEnabled("OUTLINE_ON"));
    // A keyword that was not listed reads as disabled.
    EXPECT_FALSE(font->Material()->IsKeywordEnabled("UNDERLAY_ON"));
}

TEST_F(TextTest, BadAssetFieldsAreContentErrors)
{
    // Each row breaks one rule: an atlas width of zero, a negative point size, a colour with two
    // components, a sheet height that is too large, and keywords given as a string instead of a
    // list.
    const std::pair<const char*, const char*> cases[] = {
        {"engine.text.FontAsset", R"({"atlasWidth": 0})"},
        {"engine.text.FontAsset", R"({"pointSize": -3})"},
        {"engine.text.FontAsset", R"({"material": {"colors": {"_FaceColor": [1, 0]}}})"},
        {"engine.text.SpriteAsset", R"({"sheetHeight": 100000})"},
        {"engine.text.Material", R"({"keywords": "OUTLINE_ON"})"},
    };
    for (const auto& [type, fields] : cases) {
        // Several rows share a type, so the JSON fields are what identifies a failing row.
        SCOPED_TRACE(fields);
        EXPECT_THROW(ConfigRegistry::Create(type, Json::parse(fields), "bad"), engine::content::ContentError);
    }
}

TEST_F(TextTest, AMaterialCopyIsIndependentAndDestroyable)
{
    auto font = Make<FontAsset>("engine.text.FontAsset", R"({})", "Alpha");
    const int face = Material::PropertyToID("_FaceColor");
    // The same name has to give the same id on each call, and different names different ids; the
    // rest of the test uses the cached id.
    EXPECT_EQ(face, Material::PropertyToID("_FaceColor"));
    EXPECT_NE(face, Material::PropertyToID("_OutlineColor"));
    // The copy shares the atlas texture but has its own colours and keywords.
    Ref<Material> copy = Material::CopyOf(*font->Material());
    EXPECT_EQ(copy->MainTexture(), font->AtlasTexture());
    copy->SetColor(face, engine::Color::Blue());
    copy->EnableKeyword("UNDERLAY_ON");
    // The font was made from empty fields and has no face colour, so finding one here would mean
    // that the copy wrote into the original.
    EXPECT_FALSE(font->Material()->HasColor(face));
    EXPECT_FALSE(font->Material()->IsKeywordEnabled("UNDERLAY_ON"));
    // The test ticks the engine before it checks the destruction. After that the Ref tests as
    // false, although the variable itself was not reset.
    engine::Object::Destroy(copy.Get());
    engine_.Tick(0.1f);
    EXPECT_FALSE(copy);
}

TEST_F(TextTest, SettingAFontKeepsAMaterialOfItsAtlasAndOtherwiseTakesTheFontsOwn)
{
    auto alpha = Make<FontAsset>("engine.text.FontAsset", R"({})", "Alpha");
    auto beta = Make<FontAsset>("engine.text.FontAsset", R"({})", "Beta");
    auto go = engine::GameObject::Create("Label");
    auto text = go->AddComponent<engine::text::UIText>();
    text->SetFont(Ref<FontAsset>(alpha.get()));
    EXPECT_EQ(text->FontSharedMaterial(), alpha->Material());

    // A copy of Alpha's material pointed at Beta's atlas. When Beta is set, SetFont compares the
    // material's texture with the new font's atlas and keeps the match; going back to Alpha finds
    // a mismatch and takes Alpha's own material.
    Ref<Material> forBeta = Material::CopyOf(*alpha->Material());
    forBeta->SetMainTexture(beta->AtlasTexture());
    text->SetFontSharedMaterial(forBeta);
    text->SetFont(Ref<FontAsset>(beta.get()));
    EXPECT_EQ(text->FontSharedMaterial(), forBeta) << "the material already draws from Beta's atlas";
    text->SetFont(Ref<FontAsset>(alpha.get()));
    EXPECT_EQ(text->FontSharedMaterial(), alpha->Material());

    // The first call makes a private copy and installs it as the text's current material, which is
    // why the shared getter returns the same object afterwards.
    Ref<Material> own = text->FontMaterial();
    EXPECT_NE(own, alpha->Material());
    EXPECT_EQ(text->FontMaterial(), own) << "one copy per text";
    EXPECT_EQ(text->FontSharedMaterial(), own);
}

TEST_F(TextTest, RichTextTagsAreMarkup)
{
    auto go = engine::GameObject::Create("Label");
    auto text = go->AddComponent<engine::text::UIText>();
    // The sprite tag is removed without leaving a character, so the spaces on both sides of it
    // remain and the result has two in a row. The last '<' has no '>' after it and stays as text.
    text->SetText("<b>Gold</b> 5 <sprite name=\"coin\"> a < b");
    EXPECT_EQ(text->ParsedText(), "Gold 5  a < b");
    // Once a '<' has no '>' after it, it and every later one are text.
    text->SetText("<b>x</b> 1 < 2 << 3");
    EXPECT_EQ(text->ParsedText(), "x 1 < 2 << 3");
    // With rich text off the tags are ordinary characters, so the parsed text equals the input.
    text->SetRichText(false);
    EXPECT_EQ(text->ParsedText(), text->GetText());
}

// Records each requested path, answers font requests with its own object if one is set, and passes
// everything else to the default lookup in the base class.
class RecordingHook : public engine::text::ResourcesHook {
public:
    engine::Ref<engine::Object> Load(const std::string& path, std::type_index type) override
    {
        requests.push_back(path);
        if (type == typeid(FontAsset) && served)
            return engine::Ref<engine::Object>(served);
        return ResourcesHook::Load(path, type);
    }
    std::vector<std::string> requests;
    // A plain pointer that does not own the object; the test keeps the font alive for as long as
    // the hook can serve it.
    engine::Object* served = nullptr;
};

TEST_F(TextTest, ResourcesGoThroughTheHookAndItsDefault)
{
    auto settings = std::make_unique<engine::text::TextSettings>();
    // Must be set before the settings are moved into the resources. The bare name "Alpha" is later
    // requested as "Fonts & Materials/Alpha".
    settings->defaultFontAssetName = "Alpha";
    Resources::AddBuiltIn("Text Settings", std::move(settings));
    auto builtInFont
        = Resources::AddBuiltIn("Fonts & Materials/Alpha", Make<FontAsset>("engine.text.FontAsset", "{}", "Alpha"));

    // The default: exact path and type.
    EXPECT_EQ(Resources::Load<FontAsset>("Fonts & Materials/Alpha").Get(), builtInFont.Get());
    // Differs from the stored path by one letter's case, and paths are case-sensitive.
    EXPECT_FALSE(Resources::Load<FontAsset>("Fonts & Materials/alpha"));
    EXPECT_FALSE(Resources::Load<engine::text::SpriteAsset>("Fonts & Materials/Alpha"));
    // Asking for the base class finds the font too, whereas the unrelated SpriteAsset type above
    // does not.
    EXPECT_TRUE(Resources::Load<engine::Object>("Fonts & Materials/Alpha"));

    // A text without a font takes the settings' default when it awakes.
    auto first = engine::GameObject::Create("First")->AddComponent<engine::text::UIText>();
    EXPECT_EQ(first->Font().Get(), builtInFont.Get());

    auto hook = std::make_shared<RecordingHook>();
    auto patched = Make<FontAsset>("engine.text.FontAsset", "{}", "Alpha");
    hook->served = patched.get();
    // From here on loads go to the hook first, so a text created now gets the patched font
    // although the built-in one is still registered.
    Resources::SetOverride(hook);
    auto second = engine::GameObject::Create("Second")->AddComponent<engine::text::UIText>();
    EXPECT_EQ(second->Font().Get(), patched.get());
    EXPECT_EQ(hook->requests, (std::vector<std::string> {"Fonts & Materials/Alpha"})) << "the settings stay loaded";

    // The override is static and outlasts this test's locals. Null brings back the default lookup,
    // and the next line confirms it.
    Resources::SetOverride(nullptr);
    EXPECT_EQ(Resources::Load<FontAsset>("Fonts & Materials/Alpha").Get(), builtInFont.Get());
}

} // namespace
