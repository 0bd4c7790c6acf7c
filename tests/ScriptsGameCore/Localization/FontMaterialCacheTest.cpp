/*
 * Exercises the cache that derives text materials from a base material, a font's atlas and an
 * effect. A request returns the base itself when nothing has to change, an earlier material when
 * the same three were asked for before, or a new copy, which is logged. The tests count those log
 * lines to tell a reused material from a new one. Fonts and base materials stay owned by the test,
 * while the materials made belong to the cache until ClearCache destroys them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScriptsGameCore/Localization/FontMaterialCache.h"
#include "engine/core/Engine.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace GameCore::testing {
namespace {

using engine::Color;
using engine::Ref;
using engine::text::FontAsset;
using engine::text::Material;

// Compares with a small tolerance because the greys are sums of rounded float products. Alpha is
// included, as greying must keep it.
void ExpectColor(Color actual, Color expected)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-6);
    EXPECT_NEAR(actual.g, expected.g, 1e-6);
    EXPECT_NEAR(actual.b, expected.b, 1e-6);
    EXPECT_NEAR(actual.a, expected.a, 1e-6);
}

class FontMaterialCacheTest : public ::testing::Test {
protected:
    std::unique_ptr<FontAsset> MakeFont(const std::string& name)
    {
        auto font = std::make_unique<FontAsset>();
        font->SetName(name);
        return font;
    }
    std::unique_ptr<Material> MakeMaterial(const std::string& name)
    {
        auto material = std::make_unique<Material>();
        material->SetName(name);
        material->SetShader("Distance Field");
        return material;
    }
    // Counts messages that begin with the creation prefix; rfind with position 0 can match only at
    // the start. The log is not cleared in these tests, so the number covers the whole test so
    // far.
    int Created() const
    {
        int count = 0;
        for (const auto& entry : log.entries)
            count += entry.condition.rfind("[FontMaterialCache] Create new material: ", 0) == 0 ? 1 : 0;
        return count;
    }

    // Members are built in this order and destroyed in reverse, so the engine is running before
    // the property ids are looked up and is gone before its directory is removed.
    gctest::TempDir dir;
    engine::Engine engine {gctest::TestEngineOptions(dir.Path())};
    gctest::LogRecorder log;
    const int face = Material::PropertyToID("_FaceColor");
    const int outline = Material::PropertyToID("_OutlineColor");
    const int underlay = Material::PropertyToID("_UnderlayColor");
};

TEST_F(FontMaterialCacheTest, NamesTheMaterialAfterFontAndBase)
{
    struct Case {
        const char* font;
        const char* material;
        const char* name;
    };
    // The name is the font's part before its first dash, a dash, then the material's part after
    // its first dash. "Alpha-Bold-Italic" with "Beta-Outline-Soft" gives "Alpha" and
    // "Outline-Soft". A name without a dash is used whole, and two empty names leave just the
    // dash. A leading dash does not cut the font name, so "-Regular" stays whole, but it does cut
    // the material name, so "-Glow" gives "Glow".
    const Case cases[] = {
        {"Alpha-Regular", "Beta-Outline", "Alpha-Outline"},
        {"-Regular", "Beta-Outline", "-Regular-Outline"},
        {"Alpha", "Beta-Outline", "Alpha-Outline"},
        {"Alpha-Regular", "Plain", "Alpha-Plain"},
        {"Alpha-Bold-Italic", "Beta-Outline-Soft", "Alpha-Outline-Soft"},
        {"Alpha-Regular", "-Glow", "Alpha-Glow"},
        {"", "", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " + " + c.material);
        EXPECT_EQ(FontMaterialCache::MaterialName(c.font, c.material), c.name);
    }

    auto font = MakeFont("Alpha-Regular");
    auto base = MakeMaterial("Beta-Outline");
    Ref<Material> made = FontMaterialCache::GetMaterial(Ref<Material>(base.get()), Ref<FontAsset>(font.get()),
        ETextEffect::Normal);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetName(), "Alpha-Outline");
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "[FontMaterialCache] Initialize"));
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "[FontMaterialCache] Create new material: Alpha-Outline"));
}

TEST_F(FontMaterialCacheTest, NormalOnTheBaseMaterialsOwnAtlasIsTheBaseItself)
{
    auto font = MakeFont("Alpha-Regular");
    // The font's own material already uses the font's atlas, so Normal has nothing to change and
    // no copy is made.
    Ref<Material> own = font->Material();
    EXPECT_EQ(FontMaterialCache::GetMaterial(own, Ref<FontAsset>(font.get()), ETextEffect::Normal), own);
    EXPECT_EQ(Created(), 0);

    Ref<Material> grey = FontMaterialCache::GetMaterial(own, Ref<FontAsset>(font.get()), ETextEffect::GrayScale);
    ASSERT_TRUE(grey);
    EXPECT_NE(grey, own) << "a grey copy is made even on the font's own atlas";
    // The copy must keep pointing at the font's atlas, or its glyphs could not be drawn from it.
    EXPECT_EQ(grey->MainTexture(), font->AtlasTexture());
}

TEST_F(FontMaterialCacheTest, MakesOneMaterialPerBaseAtlasAndEffect)
{
    auto alpha = MakeFont("Alpha-Regular");
    auto beta = MakeFont("Beta-Regular");
    auto base = MakeMaterial("Base-Outline");
    auto other = MakeMaterial("Other-Outline");
    Ref<Material> baseRef(base.get());

    // The base has no texture, which differs from the font's atlas, so even Normal needs a copy
    // here.
    Ref<Material> first = FontMaterialCache::GetMaterial(baseRef, Ref<FontAsset>(alpha.get()), ETextEffect::Normal);
    Ref<Material> again = FontMaterialCache::GetMaterial(baseRef, Ref<FontAsset>(alpha.get()), ETextEffect::Normal);
    EXPECT_EQ(first, again);
    EXPECT_EQ(Created(), 1);
    EXPECT_EQ(first->MainTexture(), alpha->AtlasTexture());
    EXPECT_EQ(base->MainTexture(), Ref<engine::Texture2D>()) << "the base material is left alone";

    Ref<Material> grey = FontMaterialCache::GetMaterial(baseRef, Ref<FontAsset>(alpha.get()), ETextEffect::GrayScale);
    Ref<Material> otherAtlas = FontMaterialCache::GetMaterial(baseRef, Ref<FontAsset>(beta.get()), ETextEffect::Normal);
    // By the naming rule this material is also called "Alpha-Outline", like the first one. The two
    // must still be separate, so the name cannot serve as the cache key.
    Ref<Material> otherBase
        = FontMaterialCache::GetMaterial(Ref<Material>(other.get()), Ref<FontAsset>(alpha.get()), ETextEffect::Normal);
    EXPECT_NE(grey, first);
    EXPECT_NE(otherAtlas, first);
    EXPECT_NE(otherBase, first);
    // One each for the first request, the grey effect, the other atlas and the other base; the
    // repeated request added none.
    EXPECT_EQ(Created(), 4);
    EXPECT_EQ(FontMaterialCache::GetMaterial(baseRef, Ref<FontAsset>(alpha.get()), ETextEffect::GrayScale), grey);
    EXPECT_EQ(Created(), 4);
}

// The face colour is greyed in every case, but the outline and underlay colours only when their
// keyword is enabled on the base.
TEST_F(FontMaterialCacheTest, GrayScaleGreysTheColoursInUse)
{
    struct Case {
        const char* name;
        Color faceColor;
        bool outlineOn;
        bool underlayOn;
        Color face;
        Color outlineAfter;
        Color underlayAfter;
    };
    const Color red {1, 0, 0, 0.5f};
    // Pure red leaves just the red weight, 0.299, in all three channels, and alpha stays at 0.5.
    // Green and blue show their weights, 0.587 and 0.114, in the same way.
    const Color redGrey {0.299f, 0.299f, 0.299f, 0.5f};
    const Color green {0, 1, 0, 1};
    const Color greenGrey {0.587f, 0.587f, 0.587f, 1};
    const Color blue {0, 0, 1, 1};
    const Color blueGrey {0.114f, 0.114f, 0.114f, 1};
    const Case cases[] = {
        {"red face, no keywords", red, false, false, redGrey, green, blue},
        {"white face stays white", Color::White(), false, false, Color::White(), green, blue},
        {"outline on", red, true, false, redGrey, greenGrey, blue},
        {"underlay on", red, false, true, redGrey, green, blueGrey},
        {"both on", red, true, true, redGrey, greenGrey, blueGrey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = MakeFont("Alpha-Regular");
        auto base = MakeMaterial(std::string("Base-") + c.name);
        base->SetColor(face, c.faceColor);
        // Both colours are set even when their keyword is off, so that an untouched green or blue
        // can be told from a greyed one.
        base->SetColor(outline, green);
        base->SetColor(underlay, blue);
        // Keywords must be set before the request, since the grey copy is worked out from the base
        // at that moment and then cached.
        if (c.outlineOn)
            base->EnableKeyword("OUTLINE_ON");
        if (c.underlayOn)
            base->EnableKeyword("UNDERLAY_ON");

        Ref<Material> grey = FontMaterialCache::GetMaterial(
            Ref<Material>(base.get()), Ref<FontAsset>(font.get()), ETextEffect::GrayScale);
        ASSERT_TRUE(grey);
        ExpectColor(grey->GetColor(face), c.face);
        ExpectColor(grey->GetColor(outline), c.outlineAfter);
        ExpectColor(grey->GetColor(underlay), c.underlayAfter);
        ExpectColor(base->GetColor(face), c.faceColor);

        // Asked for after the grey one, to show that the effect is part of the key and the
        // original colour is still available.
        Ref<Material> normal = FontMaterialCache::GetMaterial(
            Ref<Material>(base.get()), Ref<FontAsset>(font.get()), ETextEffect::Normal);
        ExpectColor(normal->GetColor(face), c.faceColor);
    }
}

TEST_F(FontMaterialCacheTest, GrayOutIsTheLuminance)
{
    ExpectColor(FontMaterialCache::GrayOut({1, 0, 0, 0.25f}), {0.299f, 0.299f, 0.299f, 0.25f});
    // 0.2 * 0.299 + 0.4 * 0.587 + 0.6 * 0.114 = 0.0598 + 0.2348 + 0.0684 = 0.363.
    ExpectColor(FontMaterialCache::GrayOut({0.2f, 0.4f, 0.6f, 1}), {0.363f, 0.363f, 0.363f, 1});
    // An alpha of 0 does not darken the result, as alpha takes no part in the sum.
    ExpectColor(FontMaterialCache::GrayOut({0.5f, 0.5f, 0.5f, 0}), {0.5f, 0.5f, 0.5f, 0});
}

TEST_F(FontMaterialCacheTest, ClearCacheDestroysEveryMaterialAndStartsAfresh)
{
    auto font = MakeFont("Alpha-Regular");
    auto base = MakeMaterial("Base-Outline");
    Ref<Material> baseRef(base.get());
    Ref<Material> normal = FontMaterialCache::GetMaterial(baseRef, Ref<FontAsset>(font.get()), ETextEffect::Normal);
    Ref<Material> grey = FontMaterialCache::GetMaterial(baseRef, Ref<FontAsset>(font.get()), ETextEffect::GrayScale);
    int cleared = 0;
    auto connection = FontMaterialCache::Cleared().Connect([&] {
        ++cleared;
        EXPECT_FALSE(normal) << "listeners hear of the clear once the materials are gone";
    });

    FontMaterialCache::ClearCache();
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "[FontMaterialCache] Clear Cache"));
    EXPECT_EQ(cleared, 1);
    // References held by callers turn empty instead of dangling, so a holder can notice the clear
    // and ask again.
    EXPECT_FALSE(normal);
    EXPECT_FALSE(grey);
    EXPECT_TRUE(baseRef) << "the base material is not the cache's";

    Ref<Material> fresh = FontMaterialCache::GetMaterial(baseRef, Ref<FontAsset>(font.get()), ETextEffect::Normal);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, normal);
    // Two materials were made before the clear and one after it. The same request had to build
    // anew because the old entry is gone.
    EXPECT_EQ(Created(), 3);
    // Lets a frame pass, so anything the clear left for later would have run; the new material
    // must survive it.
    engine.Tick(1.0f / 60);
    EXPECT_TRUE(fresh);
}

TEST_F(FontMaterialCacheTest, GivesNoneForWhatItCannotServe)
{
    auto font = MakeFont("Alpha-Regular");
    auto base = MakeMaterial("Base-Outline");
    EXPECT_FALSE(FontMaterialCache::GetMaterial({}, Ref<FontAsset>(font.get()), ETextEffect::Normal));
    EXPECT_FALSE(FontMaterialCache::GetMaterial(Ref<Material>(base.get()), {}, ETextEffect::Normal));
    // Count and -1 lie just past either end of the valid effects, so both bounds are checked.
    EXPECT_FALSE(FontMaterialCache::GetMaterial(Ref<Material>(base.get()), Ref<FontAsset>(font.get()), ETextEffect::Count));
    EXPECT_FALSE(FontMaterialCache::GetMaterial(
        Ref<Material>(base.get()), Ref<FontAsset>(font.get()), static_cast<ETextEffect>(-1)));
    // Two of the four refused requests log an error; the other two return empty without one.
    EXPECT_EQ(log.Count(engine::LogType::Error), 2);
    EXPECT_EQ(Created(), 0);
}

} // namespace
} // namespace GameCore::testing
