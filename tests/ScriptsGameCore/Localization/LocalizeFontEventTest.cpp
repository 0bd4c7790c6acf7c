/*
 * Checks that a font event gives its text the string, font and material of the selected locale,
 * and keeps them right when the locale, effect, variables or material cache change. The fixture
 * builds a world with three locales, MakeText puts a text and an event into it, and the tests
 * change something and read the result back from the text. Locale and variable changes arrive over
 * later frames, so the world is ticked before looking, while effect changes and cache clearing are
 * read back at once. Derived materials are shared through a cache, so many checks compare identity
 * and not just names.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScriptsGameCore/Localization/FontMaterialCache.h"
#include "ScriptsGameCore/Localization/LocalizeFontEvent.h"
#include "ScriptsGameCore/Localization/UnixSecondVariable.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectDocument.h"
#include "engine/localization/CultureFormat.h"
#include "engine/localization/Variables.h"
#include "engine/text/UIText.h"
#include "tests/support/LocalizationTestWorld.h"
#include "tests/support/LogRecorder.h"

namespace GameCore::testing {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::text::FontAsset;
using engine::text::Material;
using engine::text::UIText;

// Passes when all three channels equal y. Alpha is compared on its own because greying must leave
// it alone, and 1e-6 leaves room for float rounding. The tests pass 0.299 as y: pure red (1, 0, 0)
// weighs 0.299 * 1 + 0 + 0.
void ExpectGrey(Color c, float y, float a)
{
    EXPECT_NEAR(c.r, y, 1e-6);
    EXPECT_NEAR(c.g, y, 1e-6);
    EXPECT_NEAR(c.b, y, 1e-6);
    EXPECT_NEAR(c.a, a, 1e-6);
}

// Locales en and zh with a font each, fr whose font entry names nothing, and a string table.
class LocalizeFontEventTest : public ::testing::Test {
protected:
    // Locales, assets and strings are registered before Start. The base material's name and red
    // face make derived materials recognisable: Base-Outline becomes Alpha-Outline or
    // Beta-Outline, and the red face becomes 0.299 in grey scale.
    LocalizeFontEventTest()
    {
        world.AddLocale("en", "English");
        world.AddLocale("zh", "Chinese (Simplified)");
        world.AddLocale("fr", "French");
        world.AddFont("Fonts/Alpha-Regular", "Alpha");
        world.AddFont("Fonts/Beta-Regular", "Beta");
        world.AddAssets("UISpriteTable", "en", {{"ID_FONT", "Fonts/Alpha-Regular"}});
        world.AddAssets("UISpriteTable", "zh", {{"ID_FONT", "Fonts/Beta-Regular"}});
        // ID_FONT, the entry a font event uses by default, is absent here, so in fr the font
        // lookup finds nothing while the strings still resolve.
        world.AddAssets("UISpriteTable", "fr", {{"ID_OTHER", "Fonts/Alpha-Regular"}});
        world.AddStrings("UI", "en", {{"Welcome", "Hello"}, {"Count", "{count} left"}, {"Menu.Title", "Menu"}});
        world.AddStrings("UI", "zh", {{"Welcome", "你好"}, {"Count", "剩{count}"}, {"Menu.Title", "菜单"}});
        world.AddStrings("UI", "fr", {{"Welcome", "Bonjour"}});
        world.AddStrings("Time", "en", {{"At", "At {time}"}});
        world.AddStrings("Time", "zh", {{"At", "于{time}"}});
        world.Start("en");
        base->SetName("Base-Outline");
        base->SetColor(Material::PropertyToID("_FaceColor"), Color::Red());
    }

    // A text under "Root" drawing with the base material, with a font event on it.
    Ref<LocalizeFontEvent> MakeText(const std::string& entry = "Welcome")
    {
        // The names of parent and child form the path Root/label that the error message for a
        // missing font ends with.
        auto root = GameObject::Create("Root");
        auto go = GameObject::Create("label");
        go->GetTransform().SetParent(&root->GetTransform());
        auto text = go->AddComponent<UIText>();
        // Red gives a known grey of 0.299, and the half alpha shows whether greying touches
        // transparency.
        text->SetColor({1, 0, 0, 0.5f});
        // Must happen before the event is added: the event takes the text's material at its
        // creation as sharedFontMaterial, the base for the materials it shows later.
        text->SetFontSharedMaterial(Ref<Material>(base.get()));
        auto component = go->AddComponent<LocalizeFontEvent>();
        component->SetStringReference(engine::localization::LocalizedString("UI", entry));
        // Lets the string and font lookups finish, so callers receive a text that is already
        // localized.
        world.Tick(3);
        return component;
    }
    static Ref<UIText> TextOf(const Ref<LocalizeFontEvent>& component) { return component->GetComponent<UIText>(); }
    // A missing font yields "none", so a comparison fails with a readable value instead of going
    // through an empty Ref. MaterialName does the same.
    static std::string FontName(const Ref<LocalizeFontEvent>& component)
    {
        auto font = TextOf(component)->Font();
        return font ? font->GetName() : "none";
    }
    static std::string MaterialName(const Ref<LocalizeFontEvent>& component)
    {
        auto material = TextOf(component)->FontSharedMaterial();
        return material ? material->GetName() : "none";
    }

    gctest::LocalizationTestWorld world;
    gctest::LogRecorder log;
    // Owned by the fixture; texts and events only get a Ref to it. Members are destroyed in
    // reverse order, so it goes before the world does.
    std::unique_ptr<Material> base = std::make_unique<Material>();
};

// Follows one text from en to zh. In both locales the material must sample the atlas of the font
// in use, since glyph positions of one font mean nothing in another font's atlas.
TEST_F(LocalizeFontEventTest, TakesTheFontOfTheLocaleWithAMaterialForItsAtlas)
{
    auto component = MakeText();
    Ref<UIText> text = TextOf(component);
    EXPECT_EQ(text->GetText(), "Hello");
    EXPECT_EQ(FontName(component), "Alpha-Regular");
    EXPECT_EQ(MaterialName(component), "Alpha-Outline");
    EXPECT_EQ(text->FontSharedMaterial()->MainTexture(), text->Font()->AtlasTexture());
    EXPECT_EQ(component->sharedFontMaterial, Ref<Material>(base.get())) << "the text's material at creation";
    EXPECT_EQ(component->FontReference().TableReference().name, "UISpriteTable");
    EXPECT_EQ(component->FontReference().TableEntryReference().key, "ID_FONT");

    world.Select("zh");
    world.Tick(3);
    EXPECT_EQ(text->GetText(), "你好");
    EXPECT_EQ(FontName(component), "Beta-Regular");
    EXPECT_EQ(MaterialName(component), "Beta-Outline");
    EXPECT_EQ(text->FontSharedMaterial()->MainTexture(), text->Font()->AtlasTexture());

    // Created while zh is already selected, so it goes straight to Beta and must find the material
    // the first text caused to be made, not a second copy.
    auto other = MakeText();
    EXPECT_EQ(TextOf(other)->FontSharedMaterial(), text->FontSharedMaterial())
        << "texts with one base material and one font share one material";
}

// Material and colour behave differently here. The normal material is kept and comes back, but the
// text's own colour is overwritten by its grey, so returning to Normal cannot restore the red.
TEST_F(LocalizeFontEventTest, GreyScaleGreysMaterialAndColourAndForgetsTheColour)
{
    auto component = MakeText();
    Ref<UIText> text = TextOf(component);
    Ref<Material> normal = text->FontSharedMaterial();
    const int face = Material::PropertyToID("_FaceColor");

    component->SetTextEffect(ETextEffect::GrayScale);
    // Read without a tick: the effect is applied inside the call. The grey material has the same
    // name as the normal one, so only identity tells them apart.
    Ref<Material> grey = text->FontSharedMaterial();
    EXPECT_NE(grey, normal);
    EXPECT_EQ(grey->GetName(), "Alpha-Outline");
    ExpectGrey(grey->GetColor(face), 0.299f, 1);
    ExpectGrey(text->GetColor(), 0.299f, 0.5f);

    component->SetTextEffect(ETextEffect::Normal);
    EXPECT_EQ(text->FontSharedMaterial(), normal);
    ExpectGrey(text->GetColor(), 0.299f, 0.5f);

    component->SetTextEffect(ETextEffect::GrayScale);
    // A locale switch under grey scale must produce a grey material for the new font. The text
    // colour stays at 0.299 because greying a grey returns the same value.
    world.Select("zh");
    world.Tick(3);
    EXPECT_EQ(FontName(component), "Beta-Regular");
    EXPECT_EQ(text->FontSharedMaterial()->MainTexture(), text->Font()->AtlasTexture());
    ExpectGrey(text->FontSharedMaterial()->GetColor(face), 0.299f, 1);
    ExpectGrey(text->GetColor(), 0.299f, 0.5f);

    // The effect in force: not even a refresh, so a colour set meanwhile stays.
    text->SetColor(Color::Red());
    component->SetTextEffect(ETextEffect::GrayScale);
    EXPECT_EQ(text->GetColor(), Color::Red());
}

// The fr table has a Welcome string but no ID_FONT, so the text changes while font and material
// remain the very same objects, and an error names the object concerned.
TEST_F(LocalizeFontEventTest, ALocaleWithoutAFontKeepsTheCurrentOneAndSaysWhere)
{
    auto component = MakeText();
    Ref<UIText> text = TextOf(component);
    Ref<FontAsset> font = text->Font();
    Ref<Material> material = text->FontSharedMaterial();

    world.Select("fr");
    world.Tick(3);
    EXPECT_EQ(text->GetText(), "Bonjour");
    EXPECT_EQ(text->Font(), font);
    EXPECT_EQ(text->FontSharedMaterial(), material);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "[LocalizeFontEvent] LocalizedFont is empty Root/label"));
}

// No UIText is added and no base material is set, so the event has nothing to derive from and the
// text ends up with the material that belongs to the font.
TEST_F(LocalizeFontEventTest, WithoutABaseMaterialTheFontStillChanges)
{
    auto go = GameObject::Create("bare");
    auto component = go->AddComponent<LocalizeFontEvent>();
    component->SetStringReference(engine::localization::LocalizedString("UI", "Welcome"));
    world.Tick(3);
    Ref<UIText> text = go->GetComponent<UIText>();
    ASSERT_TRUE(text) << "the event brings the text it needs";
    EXPECT_FALSE(component->sharedFontMaterial);
    EXPECT_EQ(FontName(component), "Alpha-Regular");
    EXPECT_EQ(text->FontSharedMaterial(), text->Font()->Material()) << "the font's own material, none made";
    EXPECT_EQ(text->GetText(), "Hello");
}

TEST_F(LocalizeFontEventTest, ListensOnlyWhileEnabledAndKeepsItsFontMeanwhile)
{
    auto component = MakeText();
    Ref<UIText> text = TextOf(component);
    // This Ref would turn empty if the font were unloaded, which the assertion after the locale
    // switch relies on.
    Ref<FontAsset> alpha = text->Font();
    component->SetEnabled(false);
    world.Select("zh");
    world.Tick(3);
    EXPECT_EQ(text->Font(), alpha) << "a disabled event follows no locale, and its font stays loaded";
    ASSERT_TRUE(alpha);
    EXPECT_EQ(text->GetText(), "Hello");

    // Enabling alone must catch up with the switch to zh that was missed; no further Select
    // follows.
    component->SetEnabled(true);
    world.Tick(3);
    EXPECT_EQ(FontName(component), "Beta-Regular");
    EXPECT_EQ(text->GetText(), "你好");
}

// Only the component is destroyed, while its text lives on. Afterwards both a locale switch and a
// cache clear are announced, and neither may reach the dead event.
TEST_F(LocalizeFontEventTest, ADestroyedEventIsNeverCalled)
{
    auto component = MakeText();
    Ref<UIText> text = TextOf(component);
    engine::Object::Destroy(component.Get());
    // The destruction is complete after this frame, when the Ref to the component reads as empty.
    world.Tick();
    ASSERT_FALSE(component);
    ASSERT_TRUE(text);
    world.Select("zh");
    world.Tick(3);
    // A live event would give its text a new material here. With the event gone, the text is left
    // without one.
    FontMaterialCache::ClearCache();
    world.Tick();
    EXPECT_EQ(text->GetText(), "Hello");
    EXPECT_FALSE(text->FontSharedMaterial()) << "no material is made for a text nobody localizes";
    EXPECT_EQ(log.Count(engine::LogType::Exception), 0);
}

// Uses one grey and one normal text, so two cached materials are destroyed and each event has to
// rebuild the one for its own effect.
TEST_F(LocalizeFontEventTest, AClearedMaterialIsReplacedAtOnce)
{
    auto component = MakeText();
    auto other = MakeText();
    Ref<UIText> text = TextOf(component);
    Ref<Material> before = text->FontSharedMaterial();
    component->SetTextEffect(ETextEffect::GrayScale);
    Ref<Material> greyBefore = text->FontSharedMaterial();

    FontMaterialCache::ClearCache();
    EXPECT_FALSE(before);
    EXPECT_FALSE(greyBefore);
    // No tick lies between the clear and this read, so the replacement is made during ClearCache
    // itself. It is again grey, which shows that the effect in force was applied to it.
    Ref<Material> fresh = text->FontSharedMaterial();
    ASSERT_TRUE(fresh) << "the text never holds a destroyed material";
    EXPECT_EQ(fresh->MainTexture(), text->Font()->AtlasTexture());
    ExpectGrey(fresh->GetColor(Material::PropertyToID("_FaceColor")), 0.299f, 1);
    ASSERT_TRUE(TextOf(other)->FontSharedMaterial());
    EXPECT_NE(TextOf(other)->FontSharedMaterial(), fresh);
    // A further frame must not replace the material a second time.
    world.Tick();
    EXPECT_EQ(text->FontSharedMaterial(), fresh);

    // A disabled event catches up when enabled again.
    other->SetEnabled(false);
    FontMaterialCache::ClearCache();
    EXPECT_FALSE(TextOf(other)->FontSharedMaterial());
    other->SetEnabled(true);
    world.Tick(3);
    ASSERT_TRUE(TextOf(other)->FontSharedMaterial());
    EXPECT_EQ(TextOf(other)->FontSharedMaterial()->GetName(), "Alpha-Outline");
}

// Covers how a key is split and how variables are passed. The part before the first dot is the
// table and the remainder is the entry; a key without a dot keeps the current table. Name and
// value pairs only update variables that already exist.
TEST_F(LocalizeFontEventTest, SetAndSetVariableFollowTheRules)
{
    auto component = MakeText("Welcome");
    component->Set("UI.Count", gctest::Values("count", 3));
    world.Tick(3);
    EXPECT_EQ(TextOf(component)->GetText(), "{count} left") << "the pair rule adds no variable";

    // With the variable present, the same pair now takes effect. The next call also passes a
    // trailing name without a value, which is ignored, and the key "Count" stays in table UI.
    component->StringReference().Add("count", std::make_shared<engine::localization::IntVariable>(1));
    component->Set("Count", gctest::Values("count", 3, "dangling"));
    world.Tick(3);
    EXPECT_EQ(TextOf(component)->GetText(), "3 left");
    component->SetVariable(gctest::Values("count", 4));
    world.Tick(2);
    EXPECT_EQ(TextOf(component)->GetText(), "4 left");

    // Only the first dot separates: UI is the table and Menu.Title, dot included, is the entry.
    component->Set("UI.Menu.Title");
    world.Tick(3);
    EXPECT_EQ(component->StringReference().TableEntryReference().key, "Menu.Title");
    EXPECT_EQ(TextOf(component)->GetText(), "Menu");

    engine::localization::LocalizedString loose("UI", "Welcome");
    // The static form applies the same split to a string that belongs to no component, replacing
    // its table as well as its entry.
    LocalizeFontEvent::SetLocalizeString(loose, "Shop.A.B");
    EXPECT_EQ(loose.TableReference().name, "Shop");
    EXPECT_EQ(loose.TableEntryReference().key, "A.B");

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    component->SetTextDirectly("raw");
#pragma GCC diagnostic pop
    EXPECT_EQ(TextOf(component)->GetText(), "raw");
}

// The first event names its font entry explicitly and stores effect 1, which reads back as
// GrayScale. The second has no font reference, so it falls back to UISpriteTable and ID_FONT.
TEST_F(LocalizeFontEventTest, ReadsItsAuthoredFieldsAndDefaultsTheFontReference)
{
    nlohmann::ordered_json doc = {{"name", "Authored"},
        {"components",
            {{{"type", "engine.text.UIText"}, {"fields", {{"text", "authored"}}}},
                {{"type", "GameCore.LocalizeFontEvent"},
                    {"fields",
                        {{"stringReference", {{"tableReference", "UI"}, {"entryReference", "Welcome"}}},
                            {"localizedFont", {{"tableReference", "UISpriteTable"}, {"entryReference", "ID_OTHER"}}},
                            {"textEffect", 1}}}},
                {{"type", "GameCore.LocalizeFontEvent"}, {"fields", {{"textEffect", 0}}}}}}};
    Ref<GameObject> go = engine::ObjectDocument::Instantiate(doc);
    ASSERT_TRUE(go);
    auto events = go->GetComponents<LocalizeFontEvent>();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->FontReference().TableEntryReference().key, "ID_OTHER") << "read under its former name";
    EXPECT_EQ(events[0]->TextEffect(), ETextEffect::GrayScale);
    EXPECT_EQ(events[1]->FontReference().TableReference().name, "UISpriteTable");
    EXPECT_EQ(events[1]->FontReference().TableEntryReference().key, "ID_FONT");
    // The first event replaces the authored text. The second has no string reference and must not
    // overwrite the result.
    world.Tick(3);
    EXPECT_EQ(go->GetComponent<UIText>()->GetText(), "Hello");
}

// Even indices show Count with a variable of 2, odd ones show Welcome, and a clock shows a
// formatted time. Going to zh and back must update string, font and time for them all.
TEST_F(LocalizeFontEventTest, ALocaleSwitchRefreshesEveryLiveTextFontAndTime)
{
    // Fixes the zone, because the expected texts would otherwise depend on the machine. The
    // override is static and outlasts the fixture, so it is set again at the end.
    engine::localization::CultureFormat::SetTimeZoneOverride("UTC");
    std::vector<Ref<LocalizeFontEvent>> texts;
    std::vector<std::string> entries;
    for (int i = 0; i < 6; ++i) {
        texts.push_back(MakeText(i % 2 ? "Welcome" : "Count"));
        entries.push_back(i % 2 ? "Welcome" : "Count");
        if (i % 2 == 0)
            texts.back()->StringReference().Add("count", std::make_shared<engine::localization::IntVariable>(2));
    }
    auto clock = MakeText();
    auto time = std::make_shared<UnixSecondVariable>();
    // 1700000000 is 22:13:20 UTC on 14 November 2023, hence 10:13 PM.
    time->SetSeconds(1700000000);
    // Added before the entry is switched to Time.At, so {time} has a source when that entry is
    // formatted.
    clock->StringReference().Add("time", time);
    clock->Set("Time.At");
    world.Tick(3);
    EXPECT_EQ(TextOf(clock)->GetText(), "At Nov.14 10:13 PM UTC");

    world.Select("zh");
    world.Tick(3);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TextOf(texts[i])->GetText(), entries[i] == "Count" ? "剩2" : "你好");
        EXPECT_EQ(FontName(texts[i]), "Beta-Regular");
        EXPECT_EQ(MaterialName(texts[i]), "Beta-Outline");
    }
    EXPECT_EQ(TextOf(clock)->GetText(), "于11月14日 10:13 下午 UTC");
    EXPECT_EQ(FontName(clock), "Beta-Regular");

    // 1690000000 is 04:26:40 UTC on 22 July 2023. No locale changes here: the variable's own
    // change notice has to refresh the text.
    time->SetSeconds(1690000000);
    world.Tick(2);
    EXPECT_EQ(TextOf(clock)->GetText(), "于07月22日 4:26 上午 UTC") << "a changed time refreshes its text";

    world.Select("en");
    world.Tick(3);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TextOf(texts[i])->GetText(), entries[i] == "Count" ? "2 left" : "Hello");
        EXPECT_EQ(FontName(texts[i]), "Alpha-Regular");
    }
    EXPECT_EQ(TextOf(clock)->GetText(), "At Jul.22 4:26 AM UTC");
    engine::localization::CultureFormat::SetTimeZoneOverride("");
}

} // namespace
} // namespace GameCore::testing
