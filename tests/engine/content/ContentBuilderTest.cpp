/*
 * Builds a small two-group content description with the content build tool and checks what lands
 * in the package and server folders. A test passes a Json description to the fixture's Build, then
 * reads the output back with the classes the client uses: ContentSettings, ContentCatalog and
 * EncryptionUtils. Sources have to be on disk before Build runs, which holds because making the
 * description also writes them. The last test feeds in spoiled descriptions and checks the
 * reported reason.
 */
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include <algorithm>

#include "ScriptsGameCore/Encryption/EncryptedAssetBundleProvider.h"
#include "ScriptsGameCore/Encryption/EncryptionUtils.h"
#include "engine/content/AssetBundle.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentHash.h"
#include "engine/content/ContentPaths.h"
#include "engine/content/ContentSettings.h"
#include "engine/json/FileIo.h"

namespace engine::content {
namespace {

using engine::json::Json;
namespace fs = std::filesystem;

class ContentBuilderTest : public testing::ContentFixture {
protected:
    // Returns a valid description with one packaged group, core, and one remote group, levels,
    // which is encrypted on request. Both Source calls write their files as a side effect, so a
    // second call rewrites them. The texts are wrapped in std::string because a bare literal could
    // convert to Json as well and make the overload ambiguous; the length 2 counts the raw bytes
    // to write.
    Json Description(bool encryptRemote = false)
    {
        return {
            {"buildTarget", "LinuxPlayer"},
            {"remoteLoadUrl", "http://127.0.0.1:8080/LinuxPlayer"},
            {"gameVersion", {{"bundleVersion", "1.2.0"}, {"patchVersion", 3}, {"platform", "LinuxPlayer"}}},
            {"groups",
                Json::array({{{"name", "core"},
                                 {"entries",
                                     Json::array({{{"address", "Assets/core.txt"},
                                         {"source", Source("core.txt", std::string("core"))}, {"kind", "text"}}})}},
                    {{"name", "levels"}, {"remote", true}, {"encrypt", encryptRemote},
                        {"entries",
                            Json::array({{{"address", "Assets/level1.bytes"},
                                {"source", Source("level1.bytes", std::string("\x01\x02", 2))}, {"kind", "bytes"},
                                {"labels", {"module"}}}})}}})},
        };
    }
};

TEST_F(ContentBuilderTest, PackageAndServerFoldersHoldWhatTheRuntimeReads)
{
    const auto result = Build(Description());
    ASSERT_EQ(result.bundles.size(), 2u);

    // Package.
    EXPECT_TRUE(fs::exists(Package() / "content/LinuxPlayer/core.bundle"));
    // levels is remote, so its bundle must stay out of the package folder and out of
    // bundle_list.json, which names core.bundle alone.
    EXPECT_FALSE(fs::exists(Package() / "content/LinuxPlayer/levels.bundle"));
    EXPECT_TRUE(fs::exists(Package() / "content/catalog.hash"));
    const Json bundleList = engine::json::Parse(engine::json::ReadFile(Package() / "bundle_list.json"));
    EXPECT_EQ(bundleList["version"], "1.2.0");
    EXPECT_EQ(bundleList["bundles"], Json::array({"core.bundle"}));
    EXPECT_EQ(engine::json::Parse(engine::json::ReadFile(Package() / "game_version.json"))["patchVersion"], 3);

    // Settings keep their tokens: the ids below still contain {RuntimePath} and
    // {PersistentDataPath}, while the remote hash id is remoteLoadUrl with /catalog_remote.hash
    // appended.
    const auto settings
        = ContentSettings::Parse(engine::json::ReadFile(Package() / "content/settings.json"), "settings.json");
    EXPECT_EQ(settings.m_buildTarget, "LinuxPlayer");
    const auto* main = settings.FindCatalogLocation(ContentSettings::kMainCatalogKey);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->m_InternalId, "{RuntimePath}/catalog.json");
    const auto* cacheHash = settings.FindCatalogLocation(ContentSettings::kCatalogCacheHashKey);
    ASSERT_NE(cacheHash, nullptr);
    EXPECT_EQ(cacheHash->m_InternalId, "{PersistentDataPath}/content/catalog_remote.hash");
    const auto* remoteHash = settings.FindCatalogLocation(ContentSettings::kCatalogRemoteHashKey);
    ASSERT_NE(remoteHash, nullptr);
    EXPECT_EQ(remoteHash->m_InternalId, "http://127.0.0.1:8080/LinuxPlayer/catalog_remote.hash");

    // Server.
    EXPECT_TRUE(fs::exists(Server() / "LinuxPlayer/levels.bundle"));
    EXPECT_TRUE(fs::exists(Server() / "LinuxPlayer/catalog_remote.json"));
    EXPECT_TRUE(fs::exists(Server() / "LinuxPlayer/catalog_remote.hash"));
    // The server's copy sits in a folder named after bundleVersion, here 1.2.0, under the build
    // target.
    EXPECT_EQ(
        engine::json::Parse(engine::json::ReadFile(Server() / "LinuxPlayer/1.2.0/game_version.json"))["patchVersion"],
        3);

    // Both catalogs load, and name the shipped bundle in the package and the remote one on the server.
    for (const auto& catalog : {result.packageCatalog, result.remoteCatalog}) {
        SCOPED_TRACE(catalog.string());
        // The two roots are made up and need not exist: loading a catalog substitutes them into
        // the ids without opening the bundles.
        const auto map = ContentCatalog::LoadFile(
            catalog, [](std::string_view id) { return ContentPaths::ExpandTokens(id, "/pkg/content", "/data"); });
        LocationList found;
        // The label leads to level1.bytes, which is found as a TextAsset although its kind is
        // "bytes"; its first dependency is the bundle that holds it.
        ASSERT_TRUE(map->Locate("module", ResourceType::TextAsset(), found));
        EXPECT_EQ(found[0]->Dependencies()[0]->InternalId(), "http://127.0.0.1:8080/LinuxPlayer/levels.bundle");
        found.clear();
        ASSERT_TRUE(map->Locate("core.bundle", ResourceType::AssetBundle(), found));
        EXPECT_EQ(found[0]->InternalId(), "/pkg/content/LinuxPlayer/core.bundle");
    }
}

TEST_F(ContentBuilderTest, EncryptedGroupsGoThroughTheEncryptionHook)
{
    // Without a hook the build encrypts with the client's own format and names its provider.
    Build(Description(true));
    // The file as stored by the build without a hook, so still encrypted at this point.
    const std::string plainBuilt = engine::json::ReadFile(Server() / "LinuxPlayer/levels.bundle");
    EXPECT_EQ(plainBuilt.size() % 16, 0u);
    const std::string decrypted = GameCore::EncryptionUtils::Decrypt(plainBuilt);
    EXPECT_TRUE(AssetBundle::IsPlainBundle(decrypted));
    // Padding adds between 1 and 16 bytes, so a bundle that already fills its last block grows by
    // a whole one: 20 bytes become 32, and 32 become 48.
    EXPECT_EQ(plainBuilt.size(), 16 * (decrypted.size() / 16 + 1));
    const auto map = ContentCatalog::LoadFile(Package() / "content/catalog.json",
        [](std::string_view id) { return ContentPaths::ExpandTokens(id, "/pkg/content", "/data"); });
    LocationList found;
    ASSERT_TRUE(map->Locate("levels.bundle", ResourceType::AssetBundle(), found));
    // The catalog has to name the decrypting provider, since the stored bytes are not a plain
    // bundle.
    EXPECT_EQ(found[0]->ProviderId(), GameCore::EncryptedAssetBundleProvider::kProviderId);

    std::vector<std::string> encrypted;
    // This build writes to the same folders as the first, so the file read afterwards is the one
    // the hook produced. The hook records the group name, which shows that it ran once, for
    // levels, and not for the unencrypted core group.
    const auto result = Build(Description(true), [&](const std::string& plain, const tools::ContentGroup& group) {
        encrypted.push_back(group.name);
        std::string out = plain;
        // Reversing keeps the length but moves the start of the bundle to its end, enough for
        // IsPlainBundle to reject it.
        std::reverse(out.begin(), out.end());
        return out;
    });
    EXPECT_EQ(encrypted, (std::vector<std::string> {"levels"}));
    const std::string stored = engine::json::ReadFile(Server() / "LinuxPlayer/levels.bundle");
    EXPECT_FALSE(AssetBundle::IsPlainBundle(stored));
    // Size and hash describe the bytes after the hook, the ones a client downloads; taking the
    // hash before it would give a different value.
    EXPECT_EQ(result.bundles[1].size, static_cast<std::int64_t>(stored.size()));
    EXPECT_EQ(result.bundles[1].hash, ContentHash::Hash128Hex(stored));
}

TEST_F(ContentBuilderTest, BadDescriptionsAreRefusedWithTheReason)
{
    // One defect: spoil edits a valid description in place, and expected is a part of the error
    // text that must come back.
    struct Case {
        const char* name;
        std::function<void(Json&)> spoil;
        const char* expected;
    };
    // The "template" case needs no extra file: core.txt holds the bare word core, which is not
    // JSON. The case without a url fails because levels is remote.
    const Case cases[] = {
        {"group name with a slash", [](Json& d) { d["groups"][0]["name"] = "../escape"; }, "not a plain file name"},
        {"group name dot-dot", [](Json& d) { d["groups"][0]["name"] = ".."; }, "not a plain file name"},
        {"build target with a slash", [](Json& d) { d["buildTarget"] = "a/b"; }, "not a plain folder name"},
        {"missing source", [](Json& d) { d["groups"][0]["entries"][0]["source"] = "nope.txt"; },
            "cannot read its source"},
        {"unknown kind", [](Json& d) { d["groups"][0]["entries"][0]["kind"] = "movie"; }, "unknown kind \"movie\""},
        {"template that is not JSON", [](Json& d) { d["groups"][0]["entries"][0]["kind"] = "template"; },
            "not a JSON document"},
        {"remote without url", [](Json& d) { d.erase("remoteLoadUrl"); }, "need \"remoteLoadUrl\""},
        {"no address", [](Json& d) { d["groups"][0]["entries"][0].erase("address"); }, "\"address\" is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh description for each case, so that the spoiled field is the sole defect.
        Json description = Description();
        c.spoil(description);
        try {
            Build(description);
            ADD_FAILURE() << "built";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
        }
        // The folders are shared by all cases, so a build that wrongly succeeded would leave its
        // catalog behind and fail this check for the later cases too.
        EXPECT_FALSE(fs::exists(Package() / "content/catalog.json"));
    }
}

} // namespace
} // namespace engine::content
