/*
 * Tests LocalizedAsset, which turns a table and an entry into an asset of the selected locale, and
 * the database beneath it. The path has two steps: the locale's asset table gives a content
 * address, then the asset at that address is loaded. Listeners on AssetChanged receive the result,
 * or a null reference when either step fails. Release counts on assets_ show when old assets and
 * tables are let go. Results that need loading are checked after Frames.
 */
#include <gtest/gtest.h>

#include "engine/content/TextAsset.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectDocument.h"
#include "engine/localization/LocalizedAsset.h"
#include "engine/localization/LocalizedAssetDatabase.h"
#include "tests/engine/localization/LocalizationFixture.h"

namespace engine::localization {
namespace {

using content::TextAsset;
using engine::json::Json;

class LocalizedAssetTest : public testing::LocalizationFixture {
protected:
    LocalizedAssetTest()
    {
        assets_->AddText("Fonts/Latin", "latin");
        assets_->AddText("Fonts/CJK", "cjk");
        // The three entries stand for a good address, an empty one and one with no asset behind
        // it. The zh-TW table has ID_FONT only.
        AddAssetTable("UISpriteTable", "en", {{"ID_FONT", "Fonts/Latin"}, {"ID_EMPTY", ""}, {"ID_GONE", "Fonts/Nope"}});
        AddAssetTable("UISpriteTable", "zh-TW", {{"ID_FONT", "Fonts/CJK"}});
        LocalizationSettings::SetSelectedLocale(en_);
    }

    Connection Record(LocalizedAsset<TextAsset>& asset)
    {
        return asset.AssetChanged().Connect(
            [this](Ref<TextAsset> text) { seen_.push_back(text ? text->Text() : std::string("<none>")); });
    }

    std::vector<std::string> seen_;
};

TEST_F(LocalizedAssetTest, TheAssetOfTheSelectedLocaleArrivesAndFollowsSwitches)
{
    LocalizedAsset<TextAsset> font("UISpriteTable", "ID_FONT");
    Connection c = Record(font);
    Frames();
    EXPECT_EQ(seen_, (std::vector<std::string> {"latin"}));

    std::vector<std::string> late;
    // The asset is already there, so a late listener is called during Connect, without a tick, and
    // the earlier listener is not called again.
    Connection c2 = font.AssetChanged().Connect([&](Ref<TextAsset> text) { late.push_back(text->Text()); });
    EXPECT_EQ(late, (std::vector<std::string> {"latin"}));
    EXPECT_EQ(seen_.size(), 1u);

    LocalizationSettings::SetSelectedLocale(zhTW_);
    Frames();
    EXPECT_EQ(seen_.back(), "cjk");
    EXPECT_EQ(assets_->ReleaseCount("Fonts/Latin"), 1) << "the old locale's asset is let go once the new one is there";

    // Once both listeners are gone nobody needs the asset, so it is released even though font
    // itself still exists.
    c.Disconnect();
    c2.Disconnect();
    Frames();
    EXPECT_EQ(assets_->ReleaseCount("Fonts/CJK"), 1);
}

TEST_F(LocalizedAssetTest, AnEmptyOrMissingEntryDeliversNoneWithAnError)
{
    struct Case {
        const char* entry;
        const char* error;
    };
    const Case cases[] = {
        {"ID_EMPTY", "is empty"},
        {"ID_NONE", "has no entry 'ID_NONE'"},
        {"ID_GONE", "Fonts/Nope"},
    };
    for (const auto& c : cases) {
        // Both records are shared by all cases; without clearing them the exact checks below would
        // count earlier results.
        seen_.clear();
        log_.entries.clear();
        LocalizedAsset<TextAsset> asset("UISpriteTable", c.entry);
        Connection connection = Record(asset);
        Frames();
        EXPECT_EQ(seen_, (std::vector<std::string> {"<none>"})) << c.entry;
        // An ASSERT, because the next check reads element 0 and must not run on an empty list.
        ASSERT_EQ(log_.Count(LogType::Error), 1) << c.entry;
        EXPECT_NE(log_.OfType(LogType::Error)[0].condition.find(c.error), std::string::npos)
            << log_.OfType(LogType::Error)[0].condition;
    }
    seen_.clear();
    LocalizedAsset<TextAsset> none;
    Connection connection = Record(none);
    EXPECT_EQ(seen_, (std::vector<std::string> {"<none>"})) << "an empty reference delivers none at once";
}

TEST_F(LocalizedAssetTest, AReferenceGoneBeforeItsAssetArrivesIsNotCalled)
{
    auto font = std::make_unique<LocalizedAsset<TextAsset>>("UISpriteTable", "ID_FONT");
    Connection c = Record(*font);
    // The reference is destroyed before the first tick, while its load is pending. Disconnecting c
    // afterwards must still work although its source is gone.
    font.reset();
    Frames();
    EXPECT_TRUE(seen_.empty());
    c.Disconnect();

    // Re-pointed while loading: only the new asset is delivered.
    LocalizedAsset<TextAsset> other("UISpriteTable", "ID_GONE");
    Connection c2 = Record(other);
    other.SetTableEntryReference("ID_FONT");
    Frames();
    EXPECT_EQ(seen_, (std::vector<std::string> {"latin"}));
}

TEST_F(LocalizedAssetTest, TheDatabaseLoadsAssetsAndHoldsPreloadedTables)
{
    LocalizedAssetDatabase& db = LocalizationSettings::AssetDatabase();
    // An explicit locale overrides the selected one, so this gives the zh-TW asset while the table
    // request below, without a locale, gives en.
    auto font = db.GetLocalizedAssetAsync<TextAsset>("UISpriteTable", "ID_FONT", zhTW_);
    auto table = db.GetTableAsync("UISpriteTable");
    Frames();
    ASSERT_TRUE(font.Result());
    EXPECT_EQ(font.Result()->Text(), "cjk");
    EXPECT_EQ(table.Result()->LocaleIdentifier(), "en");
    font.Release();
    table.Release();
    Frames();
    EXPECT_EQ(assets_->ReleaseCount("Fonts/CJK"), 1);

    const std::vector<std::string> names {"UISpriteTable"};
    auto preload = db.PreloadTables(names);
    Frames();
    EXPECT_TRUE(preload.IsDone());
    // Releasing the handle does not unload the table, because the database keeps its own hold
    // until ReleaseTable.
    preload.Release();
    const std::string address = AssetTable::TableAddress("UISpriteTable", "en");
    // The en table may already have been released by the request above, so the check compares with
    // this count and not with a fixed number.
    const int released = assets_->ReleaseCount(address);
    LocalizationSettings::SetSelectedLocale(zhTW_);
    Frames();
    EXPECT_EQ(assets_->ReleaseCount(address), released + 1) << "the held table follows the locale";
    db.ReleaseTable("UISpriteTable");
    Frames();
    EXPECT_EQ(assets_->ReleaseCount(AssetTable::TableAddress("UISpriteTable", "zh-TW")), 2)
        << "once after the asset load above, once now";
}

class FontHolder : public Component {
public:
    LocalizedAsset<TextAsset> font;
    // Makes the member readable from a document under the key font.
    static void RegisterFields(FieldTable<FontHolder>& t) { t.Field("font", &FontHolder::font); }
};

TEST_F(LocalizedAssetTest, AsAFieldItIsTheTableAndEntry)
{
    // The document names the component by type, so the type must be registered before Instantiate.
    ComponentRegistry::Register<FontHolder>();
    const Json document = {{"name", "Root"}, {"id", 1},
        {"components",
            Json::array({{{"type", TypeName<FontHolder>()}, {"id", 2},
                {"fields", {{"font", {{"tableReference", "UISpriteTable"}, {"entryReference", "ID_FONT"}}}}}}})}};
    Ref<GameObject> root = ObjectDocument::Instantiate(document);
    ASSERT_TRUE(root);
    // Checks a copy and not the root, so the table and entry must survive both reading from the
    // document and cloning.
    Ref<GameObject> copy = engine::Instantiate(*root);
    LocalizedAsset<TextAsset>& font = copy->GetComponent<FontHolder>()->font;
    EXPECT_EQ(font.TableReference().name, "UISpriteTable");
    EXPECT_EQ(font.TableEntryReference().key, "ID_FONT");
    // Loads directly, with no listener connected; en is selected, so the result is latin. The
    // handle belongs to the caller and is released at the end.
    auto load = font.LoadAssetAsync();
    Frames();
    EXPECT_EQ(load.Result()->Text(), "latin");
    load.Release();
}

} // namespace
} // namespace engine::localization
