/*
 * Checks how a catalog is written, read back and indexed into a map from keys to locations, and
 * how broken catalogs and settings are refused. SampleCatalog and LargeCatalog make catalogs in
 * memory; a test either serializes one straight into ContentCatalog::Index or goes through
 * WriteFile and LoadFile, which also involve the hash file next to the catalog. Bundles and assets
 * refer to each other by index, and the tests follow those indices into location dependencies.
 * Others cover repeated and nested reads, and keys added to a map after loading.
 */
#include "engine/content/ContentCatalog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/content/AssetBundleRequestOptions.h"
#include "engine/content/ContentError.h"
#include "engine/content/ContentHash.h"
#include "engine/content/ContentPaths.h"
#include "engine/content/ContentSettings.h"
#include "tests/support/TempDir.h"

namespace engine::content {
namespace {

using gctest::TempDir;

// Two bundles, ui in the package and art on a server, and three assets. An asset's first key is
// its address and the rest are labels; the numbers at its end are positions in bundles, so {0, 1}
// means ui first and art second. The order of the push_back calls therefore matters, both for
// these indices and for the key order checked further down.
ContentCatalog SampleCatalog()
{
    ContentCatalog catalog;
    catalog.locatorId = "sample";
    catalog.buildTarget = "LinuxPlayer";
    catalog.bundles.push_back({"ui.bundle", "{RuntimePath}/LinuxPlayer/ui.bundle", "engine.content.AssetBundleProvider",
        "ui", std::string(32, 'a'), 17u, 1000});
    catalog.bundles.push_back({"art.bundle", "http://cdn.test/LinuxPlayer/art.bundle",
        "engine.content.AssetBundleProvider", "art", std::string(32, 'b'), 18u, 5000});
    // An empty internal id makes the location fall back to the asset's address; the hero asset
    // below sets its own instead.
    catalog.assets.push_back(
        {{"Assets/ui.prefab", "ui"}, "", "engine.content.BundledAssetProvider", "engine.GameObject", {0}});
    catalog.assets.push_back(
        {{"Assets/readme.txt", "ui"}, "", "engine.content.BundledAssetProvider", "engine.content.TextAsset", {0}});
    catalog.assets.push_back(
        {{"Assets/hero.prefab"}, "hero_in_bundle", "engine.content.BundledAssetProvider", "engine.GameObject", {0, 1}});
    return catalog;
}

// Puts fixed roots in place of the tokens, so "{RuntimePath}/LinuxPlayer/ui.bundle" becomes
// "/pkg/content/LinuxPlayer/ui.bundle" whatever the temporary folder is.
std::string Expand(std::string_view id) { return ContentPaths::ExpandTokens(id, "/pkg/content", "/data"); }

TEST(ContentCatalogTest, WrittenCatalogIndexesIntoLocationsWithBundlesAndSizeData)
{
    TempDir dir;
    const auto path = dir / "catalog.json";
    SampleCatalog().WriteFile(path);
    // WriteFile also leaves the hash file that LoadFile compares the catalog with.
    ASSERT_TRUE(std::filesystem::exists(dir / "catalog.hash"));

    const auto map = ContentCatalog::LoadFile(path, Expand);
    EXPECT_EQ(map->LocatorId(), "sample");

    LocationList found;
    // A default ResourceType matches locations of any type.
    ASSERT_TRUE(map->Locate("Assets/ui.prefab", ResourceType(), found));
    ASSERT_EQ(found.size(), 1u);
    const auto& ui = found[0];
    EXPECT_EQ(ui->PrimaryKey(), "Assets/ui.prefab");
    EXPECT_EQ(ui->InternalId(), "Assets/ui.prefab");
    EXPECT_EQ(ui->ProviderId(), "engine.content.BundledAssetProvider");
    EXPECT_EQ(ui->ResourceType(), ResourceType::GameObject());
    ASSERT_EQ(ui->Dependencies().size(), 1u);
    const auto& bundle = ui->Dependencies()[0];
    EXPECT_EQ(bundle->PrimaryKey(), "ui.bundle");
    EXPECT_EQ(bundle->InternalId(), "/pkg/content/LinuxPlayer/ui.bundle");
    EXPECT_EQ(bundle->ResourceType(), ResourceType::AssetBundle());
    // The name, hash, crc and size of the bundle entry travel as typed data on its location; the
    // null check guards the reads that follow.
    const auto* options = bundle->DataAs<AssetBundleRequestOptions>();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->BundleName(), "ui");
    EXPECT_EQ(options->Hash(), std::string(32, 'a'));
    EXPECT_EQ(options->Crc(), 17u);
    EXPECT_EQ(options->BundleSize(), 1000);

    // The bundle location under its own key is the very dependency of its assets.
    found.clear();
    ASSERT_TRUE(map->Locate("ui.bundle", ResourceType::AssetBundle(), found));
    // Compares pointers, not contents: the map and the asset share one location object for the
    // bundle.
    EXPECT_EQ(found[0], bundle);

    found.clear();
    ASSERT_TRUE(map->Locate("Assets/hero.prefab", ResourceType::GameObject(), found));
    EXPECT_EQ(found[0]->InternalId(), "hero_in_bundle");
    ASSERT_EQ(found[0]->Dependencies().size(), 2u);
    // Dependencies keep the order of the asset's index list, and a remote id without tokens passes
    // through the expander unchanged.
    EXPECT_EQ(found[0]->Dependencies()[1]->InternalId(), "http://cdn.test/LinuxPlayer/art.bundle");
}

TEST(ContentCatalogTest, LabelLookupFiltersByType)
{
    const auto map = ContentCatalog::Index(SampleCatalog().Serialize(), Expand, "sample");
    LocationList any;
    ASSERT_TRUE(map->Locate("ui", ResourceType(), any));
    // Two assets carry the label, and they come back in catalog order.
    ASSERT_EQ(any.size(), 2u);
    EXPECT_EQ(any[0]->PrimaryKey(), "Assets/ui.prefab");
    EXPECT_EQ(any[1]->PrimaryKey(), "Assets/readme.txt");

    LocationList texts;
    ASSERT_TRUE(map->Locate("ui", ResourceType::TextAsset(), texts));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->PrimaryKey(), "Assets/readme.txt");

    LocationList none;
    // A known key with no location of the requested type fails just like an unknown key, and
    // neither adds anything to the list.
    EXPECT_FALSE(map->Locate("ui", ResourceType::SceneAsset(), none));
    EXPECT_FALSE(map->Locate("missing", ResourceType(), none));
    EXPECT_TRUE(none.empty());
}

TEST(ContentCatalogTest, WalkingTheMapVisitsEveryKeyInCatalogOrder)
{
    const auto map = ContentCatalog::Index(SampleCatalog().Serialize(), Expand, "sample");
    std::vector<std::string> keys;
    std::size_t bundles = 0;
    // Keys come in order of first appearance: the bundles, then each asset's address followed by
    // its labels. "ui" is therefore third from the end, before the readme that also carries it,
    // and is not repeated.
    map->ForEach([&](std::string_view key, const LocationList& locations) {
        keys.emplace_back(key);
        for (const auto& location : locations) {
            bundles += location->ResourceType() == ResourceType::AssetBundle() ? 1 : 0;
        }
    });
    EXPECT_EQ(keys,
        (std::vector<std::string> {
            "ui.bundle", "art.bundle", "Assets/ui.prefab", "ui", "Assets/readme.txt", "Assets/hero.prefab"}));
    // Bundles are counted under their own keys alone; those reached as dependencies of an asset
    // are not visited.
    EXPECT_EQ(bundles, 2u);
}

// Binary mode keeps the bytes exactly as given, on which the hash depends. The temporary stream is
// closed at the end of the statement, so the file is complete before it is loaded.
void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ContentCatalogTest, BrokenCatalogsAreRefusedWithTheReason)
{
    const std::string good = SampleCatalog().Serialize();
    struct Case {
        const char* name;
        std::string catalog;
        std::string hash; // "" = the catalog's real hash; "-" = no hash file
        const char* expected;
    };
    // Swaps the first occurrence of a text in a copy of the good catalog. The searched texts must
    // match the serialized form to the character, spacing included; if one is missing, find gives
    // npos and replace throws std::out_of_range, so a case cannot quietly run on an unchanged
    // catalog.
    auto replaced = [&](std::string from, std::string to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // Most cases leave the hash empty so that it matches the damaged text and the load gets as far
    // as the parser or the index checks. The truncated catalog appears twice: with its matching
    // hash it fails to parse, with a wrong one it fails on the hash, which shows that the hash is
    // compared first.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2), "", "does not parse"},
        {"not json", "hello", "", "does not parse"},
        {"other document", R"({"format":"something-else","version":1})", "", "is not a content catalog"},
        {"no format", R"({"version":1})", "", "is not a content catalog"},
        {"newer version", replaced("\"version\":1", "\"version\":7"), "", "unsupported catalog version 7"},
        {"provider out of range", replaced("\"provider\":1", "\"provider\":9"), "", "provider index 9 is out of range"},
        {"bundle out of range", replaced("\"bundles\":[0,1]", "\"bundles\":[0,5]"), "",
            "bundle index 5 is out of range"},
        {"bad bundle hash", replaced(std::string(32, 'a'), "xyz"), "", "hex hash"},
        {"content after the catalog", good + " {}", "", "does not parse"},
        {"wrong hash", good, std::string(32, '0'), "does not match its hash file"},
        {"wrong hash on a broken file", good.substr(0, good.size() / 2), std::string(32, '0'),
            "does not match its hash file"},
        {"no hash file", good, "-", "no readable hash file"},
        {"version beyond a double", replaced("\"version\":1", "\"version\":1e400"), "", "does not parse"},
        // A number of the wrong kind or range is a type error of the catalog's reader.
        {"fractional version", replaced("\"version\":1", "\"version\":1.5"), "", "does not parse"},
        {"provider beyond 64 bits", replaced("\"provider\":1", "\"provider\":1e30"), "", "does not parse"},
        {"negative provider", replaced("\"provider\":1", "\"provider\":-1"), "", "does not parse"},
        {"bundle index as text", replaced("\"bundles\":[0,1]", "\"bundles\":[0,\"1\"]"), "", "does not parse"},
        {"key with invalid UTF-8", replaced("Assets/ui.prefab", "Assets/\xff.prefab"), "", "does not parse"},
        {"nested too deep",
            replaced("\"bundles\":[0,1]", "\"bundles\":[0," + std::string(2000, '[') + std::string(2000, ']') + "]"),
            "", "does not parse"},
        {"empty", "", "", "does not parse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "catalog.json";
        WriteText(path, c.catalog);
        if (c.hash != "-") {
            // The hash is taken from the damaged text, not from the good catalog.
            WriteText(dir / "catalog.hash", c.hash.empty() ? ContentHash::Hash128Hex(c.catalog) : c.hash);
        }
        try {
            ContentCatalog::LoadFile(path, Expand);
            ADD_FAILURE() << "loaded";
        } catch (const CatalogError& error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
            // Whatever the reason, the message must also name the file that failed.
            EXPECT_NE(std::string(error.what()).find("catalog.json"), std::string::npos) << error.what();
        }
    }
}

TEST(ContentSettingsTest, HostileSettingsFailWithTheCatalogErrorNamingTheFile)
{
    const std::string cases[] = {
        R"({"m_buildTarget": "LinuxPlayer", "m_CatalogLocations": [], "x": 1e400})",
        R"({"m_buildTarget": 5})",
        R"({"m_CatalogLocations": [{"m_Keys": [1e30]}]})",
        R"({"m_CatalogLocations": [{"m_Keys": ["ContentCatalog"], "m_InternalId": -1.5}]})",
        "{\"m_buildTarget\": \"\xff\"}",
        "{\"m_CatalogLocations\": " + std::string(600, '[') + std::string(600, ']') + "}",
        R"({"m_CatalogLocations": [)",
        "",
        "[]",
    };
    for (const std::string& text : cases) {
        // Shortened because one text holds 1200 brackets; substr from position 0 is valid for the
        // empty text too.
        SCOPED_TRACE(text.substr(0, 40));
        try {
            ContentSettings::Parse(text, "settings.json");
            ADD_FAILURE() << "parsed";
        } catch (const CatalogError& error) {
            // Parse gets the text and a name separately, and the name is what has to turn up in
            // the message.
            EXPECT_NE(std::string(error.what()).find("settings.json"), std::string::npos) << error.what();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "not a catalog error: " << error.what();
        }
    }
}

// A catalog larger than one block of locations, with labels shared by many assets.
ContentCatalog LargeCatalog(int assets)
{
    ContentCatalog catalog;
    catalog.locatorId = "large";
    for (int b = 0; b < 3; ++b) {
        catalog.bundles.push_back({"b" + std::to_string(b) + ".bundle", "{RuntimePath}/b" + std::to_string(b),
            "engine.content.AssetBundleProvider", "", std::string(32, 'c'), 0u, 10});
    }
    for (int i = 0; i < assets; ++i) {
        // Assets take the three bundles in turn: item_4 gets index 1.
        CatalogAssetEntry asset {{"Assets/item_" + std::to_string(i) + ".prefab"}, "",
            "engine.content.BundledAssetProvider", "engine.GameObject", {static_cast<std::uint32_t>(i % 3)}};
        if (i % 100 == 0) {
            // The items 0, 100, 200 and so on get a label, and the remainder leaves three names:
            // item_400 gets label_100, as 400 % 300 is 100.
            asset.keys.push_back("label_" + std::to_string(i % 300));
        }
        catalog.assets.push_back(std::move(asset));
    }
    return catalog;
}

TEST(ContentCatalogTest, LargeCatalogFindsEveryKeyWithItsBundleAndLabelsInOrder)
{
    constexpr int kAssets = 10000;
    const auto map = ContentCatalog::Index(LargeCatalog(kAssets).Serialize(), Expand, "large");
    // Looks up each address rather than a sample, so that a location lost or mixed up where one
    // block ends and the next begins is noticed.
    for (int i = 0; i < kAssets; ++i) {
        const std::string address = "Assets/item_" + std::to_string(i) + ".prefab";
        LocationList found;
        ASSERT_TRUE(map->Locate(address, ResourceType::GameObject(), found)) << address;
        ASSERT_EQ(found.size(), 1u) << address;
        EXPECT_EQ(found[0]->PrimaryKey(), address);
        ASSERT_EQ(found[0]->Dependencies().size(), 1u) << address;
        EXPECT_EQ(found[0]->Dependencies()[0]->PrimaryKey(), "b" + std::to_string(i % 3) + ".bundle");
    }
    LocationList labelled;
    ASSERT_TRUE(map->Locate("label_100", ResourceType(), labelled));
    ASSERT_EQ(labelled.size(), 33u); // items 100, 400, ... 9700
    for (std::size_t k = 0; k < labelled.size(); ++k) {
        EXPECT_EQ(labelled[k]->PrimaryKey(), "Assets/item_" + std::to_string(100 + 300 * k) + ".prefab");
    }
    // Three bundles, one address per asset and three distinct labels.
    EXPECT_EQ(map->KeyCount(), 3u + kAssets + 3u);
    // Bundles fill positions 0 to 2, then comes the first asset's address, directly followed by
    // its label.
    EXPECT_EQ(map->Keys()[3], "Assets/item_0.prefab");
    EXPECT_EQ(map->Keys()[4], "label_0");
    std::size_t visits = 0;
    map->ForEachLocation([&](const ResourceLocationPtr&) { ++visits; });
    // A location is visited once for each key it is listed under, so the 100 labelled assets count
    // twice: 3 + 10000 + 100 = 10103.
    EXPECT_EQ(visits, 3u + kAssets + kAssets / 100);
    LocationList none;
    // The highest item is 9999, so this address lies one past the end.
    EXPECT_FALSE(map->Locate("Assets/item_10000.prefab", ResourceType(), none));
}

// The reader reuses its parser and input buffer on a thread: what one load handed out must not
// change with the next load, a failed one included.
TEST(ContentCatalogTest, LocationsOfOneLoadOutliveTheNextLoads)
{
    TempDir dir;
    SampleCatalog().WriteFile(dir / "catalog.json");
    const auto first = ContentCatalog::LoadFile(dir / "catalog.json", Expand);
    // The text stops inside an asset's key list, so the reader fails midway, with its state half
    // filled.
    EXPECT_THROW(ContentCatalog::Index("{\"format\":\"gc-content-catalog\",\"assets\":[{\"keys\":[", Expand, "broken"),
        CatalogError);
    const auto second = ContentCatalog::Index(LargeCatalog(50).Serialize(), Expand, "large");

    // Strings and typed data of the first map are read now, after both later loads; a view into
    // the reused buffer would show other text here.
    LocationList found;
    ASSERT_TRUE(first->Locate("Assets/hero.prefab", ResourceType(), found));
    EXPECT_EQ(found[0]->PrimaryKey(), "Assets/hero.prefab");
    EXPECT_EQ(found[0]->InternalId(), "hero_in_bundle");
    EXPECT_EQ(found[0]->ProviderId(), "engine.content.BundledAssetProvider");
    EXPECT_EQ(found[0]->Dependencies()[0]->InternalId(), "/pkg/content/LinuxPlayer/ui.bundle");
    EXPECT_EQ(found[0]->Dependencies()[0]->DataAs<AssetBundleRequestOptions>()->BundleName(), "ui");
    EXPECT_TRUE(second->Contains("Assets/item_49.prefab"));
    // The two maps stay separate: keys of the second load do not turn up in the first.
    EXPECT_FALSE(first->Contains("Assets/item_49.prefab"));
}

// A token expander may itself read a catalog; the outer read must not lose its place.
TEST(ContentCatalogTest, CatalogReadInsideTheTokenExpanderLeavesTheOuterReadIntact)
{
    const std::string inner = LargeCatalog(20).Serialize();
    std::size_t innerKeys = 0;
    // Runs a full inner read while the outer one is still working on its bundles.
    const auto expandReading = [&](std::string_view id) {
        innerKeys += ContentCatalog::Index(inner, Expand, "inner")->KeyCount();
        return Expand(id);
    };
    const auto map = ContentCatalog::Index(SampleCatalog().Serialize(), expandReading, "sample");
    // An inner catalog has 3 bundles, 20 addresses and the single label of item 0, so 24 keys. The
    // total of 48 means two calls: the expander runs for the two bundle ids and not for the ids of
    // assets.
    EXPECT_EQ(innerKeys, 2u * (3u + 20u + 1u)) << "one inner read per bundle";
    LocationList found;
    ASSERT_TRUE(map->Locate("Assets/hero.prefab", ResourceType(), found));
    ASSERT_EQ(found[0]->Dependencies().size(), 2u);
    EXPECT_EQ(found[0]->Dependencies()[1]->InternalId(), "http://cdn.test/LinuxPlayer/art.bundle");
    EXPECT_EQ(map->KeyCount(), 6u);
}

TEST(ContentCatalogTest, HashFileMayCarryUpperCaseAndTrailingNewline)
{
    TempDir dir;
    const std::string text = SampleCatalog().Serialize();
    WriteText(dir / "catalog.json", text);
    std::string hash = ContentHash::Hash128Hex(text);
    for (auto& c : hash) {
        // toupper needs a value in the range of unsigned char, hence the inner cast.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    WriteText(dir / "catalog.hash", hash + "\n");
    EXPECT_NO_THROW(ContentCatalog::LoadFile(dir / "catalog.json", Expand));
}

} // namespace
} // namespace engine::content

namespace engine::content {
namespace {

// Reuses SampleCatalog and Expand, which are visible here because unnamed namespaces within one
// translation unit are the same namespace.
TEST(ResourceLocationMapTest, KeysAddedAfterACatalogMergeWithItsKeys)
{
    const auto map = ContentCatalog::Index(SampleCatalog().Serialize(), Expand, "sample");
    const auto extra = MakeLocation("Assets/extra.txt", "", "p", ResourceType::TextAsset());
    // One location goes under a key the catalog already has and under a new one.
    map->Add("ui", extra);
    map->Add("fresh", extra);
    LocationList found;
    ASSERT_TRUE(map->Locate("ui", ResourceType::TextAsset(), found));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->PrimaryKey(), "Assets/readme.txt");
    // Added locations come after those from the catalog; the type filter has dropped the prefab
    // that shares the label.
    EXPECT_EQ(found[1], extra);
    EXPECT_TRUE(map->Contains("fresh"));
    // The sample has six keys, and "fresh" is the one new key.
    EXPECT_EQ(map->KeyCount(), 7u);
    EXPECT_EQ(map->Keys().size(), 7u) << "\"ui\" is listed once";
    std::size_t visits = 0;
    map->ForEachLocation([&](const ResourceLocationPtr&) { ++visits; });
    // Two bundles, five catalog entries (three addresses plus "ui" with two assets), and the added
    // location once under each of its two keys.
    EXPECT_EQ(visits, 2u + 5u + 2u);
}

} // namespace
} // namespace engine::content
