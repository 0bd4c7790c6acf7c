#include "Scripts/Common/BundleInfo.h"

#include <gtest/gtest.h>

#include "BundleInfoFixture.h"
#include "Scripts/Common/AppBundleList.h"
#include "engine/content/ContentSettings.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/json/FileIo.h"

namespace GameCore::test {
namespace {

using engine::Application;
using engine::LogType;
using engine::PlayerPrefs;
using engine::content::Content;
using engine::content::MakeLocation;
using engine::content::ResourceType;

class BundleInfoTest : public BundleInfoFixture {
protected:
    std::string PackageBundleFolder() const { return Application::StreamingAssetsPath() + "/content/LinuxPlayer/"; }

    void WriteBundleList(const std::vector<std::string>& names)
    {
        AppBundleList list;
        list.version = "1.0";
        list.bundles = names;
        WriteText(Package() / "bundle_list.json", engine::json::ToJson(list, true));
    }

    static GameVersion RecordWithPatchUrl(const std::string& patchUrl)
    {
        GameVersion record;
        record.patchUrl = patchUrl;
        return record;
    }
};

TEST_F(BundleInfoTest, InitializeDerivesThePathsFromThePackageAndLogsEachStep)
{
    Build(Description());
    log.clear();

    BundleInfo::Initialize();

    const std::string data = Application::PersistentDataPath();
    EXPECT_EQ(BundleInfo::localBundlePath(), "content/LinuxPlayer/");
    EXPECT_EQ(BundleInfo::internalBundlePath(), PackageBundleFolder());
    EXPECT_EQ(BundleInfo::catalogCacheHash(), data + "/content/catalog_remote.hash");
    EXPECT_EQ(BundleInfo::catalogCache(), data + "/content/catalog_remote.json");
    EXPECT_EQ(BundleInfo::patchUrl(), kPatchUrl);
    EXPECT_EQ(BundleInfo::replacedPatchUrl(), std::nullopt);
    EXPECT_TRUE(BundleInfo::IsLocalBundle("base.bundle"));
    EXPECT_FALSE(BundleInfo::IsLocalBundle("levels.bundle"));
    EXPECT_FALSE(BundleInfo::IsLocalBundle("base"));

    const std::vector<std::string> expected = {
        "[PATCH] Initializing bundle info...",
        "[PATCH] Load addressable settings content/settings.json",
        "Local bundle path: content/LinuxPlayer/",
        "Internal bundle path: " + PackageBundleFolder(),
        "[PATCH] Load built-in bundle list bundle_list.json",
        "[PATCH] Catalog cache hash: " + data + "/content/catalog_remote.hash",
        "[PATCH] Catalog cache: " + data + "/content/catalog_remote.json",
        "[PATCH]: TrySetPatchUrlByMode: patchMode=, defaultPatchUrl=" + std::string(kPatchUrl),
    };
    EXPECT_EQ(AllMessages(), expected);
    EXPECT_TRUE(Messages(LogType::Error).empty());
    EXPECT_TRUE(Content::GetInternalIdTransform()) << "the transform is installed";
}

TEST_F(BundleInfoTest, PatchModeRootIsTheSchemeAndAuthorityOfTheRecordFollowedByTheModeFolder)
{
    struct Case {
        const char* name;
        const char* mode; // nullptr: preference absent
        const char* patchUrl;
        bool applied;
        std::optional<std::string> replaced;
        bool unknownModeWarning;
    };
    const Case cases[] = {
        {"qa drops the path", "qa", "https://cdn.example.test/game/v1", true, "https://cdn.example.test/QA", false},
        {"dev keeps the port", "dev", "http://127.0.0.1:8080/patch", true, "http://127.0.0.1:8080/Development", false},
        {"preprod without a path", "preprod", "https://cdn.example.test", true, "https://cdn.example.test/PreProd",
            false},
        {"prod drops query and fragment", "prod", "https://cdn.example.test:443?a=b#c", true,
            "https://cdn.example.test:443/Production", false},
        {"user info is not part of the root", "qa", "https://user:secret@cdn.example.test:8443/x", true,
            "https://cdn.example.test:8443/QA", false},
        {"bracketed IPv6 host", "qa", "http://[::1]:8080/x", true, "http://[::1]:8080/QA", false},
        {"upper-case mode is unknown", "QA", "https://cdn.example.test/game", false, std::nullopt, true},
        {"other mode is unknown", "staging", "https://cdn.example.test/game", false, std::nullopt, true},
        {"empty preference", "", "https://cdn.example.test/game", false, std::nullopt, false},
        {"absent preference", nullptr, "https://cdn.example.test/game", false, std::nullopt, false},
        {"no scheme", "qa", "cdn.example.test/game", false, std::nullopt, false},
        {"no host", "qa", "https:///game", false, std::nullopt, false},
        {"port is no number", "qa", "https://cdn.example.test:port/game", false, std::nullopt, false},
        {"port out of range", "qa", "https://cdn.example.test:70000/game", false, std::nullopt, false},
        {"empty address", "qa", "", false, std::nullopt, false},
        {"unknown mode with a relative address: not absolute decides first", "QA", "cdn/game", false, std::nullopt,
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mode) {
            PlayerPrefs::SetString(BundleInfo::kPatchModeKey, c.mode);
        } else {
            PlayerPrefs::DeleteKey(BundleInfo::kPatchModeKey);
        }
        BundleInfo::SetPatchUrl("https://earlier.example.test/left-over");
        log.clear();

        const bool applied = BundleInfo::TrySetPatchUrlByMode(RecordWithPatchUrl(c.patchUrl));

        const std::string mode = c.mode ? c.mode : "";
        EXPECT_EQ(applied, c.applied);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front().condition,
            "[PATCH]: TrySetPatchUrlByMode: patchMode=" + mode + ", defaultPatchUrl=" + c.patchUrl);
        if (c.applied) {
            EXPECT_EQ(BundleInfo::replacedPatchUrl(), c.replaced);
            EXPECT_TRUE(Logged(
                LogType::Log, "[PATCH]: Patch URL replaced to " + c.replaced.value_or("") + " for patch mode " + mode));
        } else {
            EXPECT_EQ(BundleInfo::replacedPatchUrl(), "https://earlier.example.test/left-over") << "left unchanged";
        }
        EXPECT_EQ(Logged(LogType::Warning, "Unknown patch mode: " + mode + ", using default patch URL"),
            c.unknownModeWarning);
    }
}

TEST_F(BundleInfoTest, InitializeAppliesThePatchModeToTheBuiltInRecord)
{
    Build(Description());
    PlayerPrefs::SetString(BundleInfo::kPatchModeKey, "dev");

    BundleInfo::Initialize();

    EXPECT_EQ(BundleInfo::patchUrl(), kPatchUrl);
    EXPECT_EQ(BundleInfo::replacedPatchUrl(), "https://cdn.example.test/Development");
    InitializeContent();
    const auto levels = Bundle("levels.bundle");
    ASSERT_TRUE(levels);
    EXPECT_EQ(levels->InternalId(), std::string(kPatchUrl) + "/LinuxPlayer/levels.bundle");
    EXPECT_EQ(Transform(*levels), "https://cdn.example.test/Development/LinuxPlayer/levels.bundle");
}

TEST_F(BundleInfoTest, PatchModeRootEqualToThePatchUrlLeavesNoReplacement)
{
    Build(Description("https://cdn.example.test/QA"));
    PlayerPrefs::SetString(BundleInfo::kPatchModeKey, "qa");

    BundleInfo::Initialize();

    EXPECT_EQ(BundleInfo::replacedPatchUrl(), std::nullopt);
    EXPECT_TRUE(Logged(LogType::Log, "[PATCH]: Patch URL replaced to  for patch mode qa"));
    EXPECT_TRUE(BundleInfo::TrySetPatchUrlByMode(RecordWithPatchUrl("https://cdn.example.test/QA/deeper")))
        << "the mode applies even when the result is no replacement";
    EXPECT_EQ(BundleInfo::replacedPatchUrl(), std::nullopt);
}

TEST_F(BundleInfoTest, SetPatchUrlKeepsOnlyARootThatDiffersFromThePatchUrl)
{
    Build(Description());
    BundleInfo::Initialize();

    BundleInfo::SetPatchUrl("https://mirror.example.test/v2");
    EXPECT_EQ(BundleInfo::replacedPatchUrl(), "https://mirror.example.test/v2");
    BundleInfo::SetPatchUrl(kPatchUrl);
    EXPECT_EQ(BundleInfo::replacedPatchUrl(), std::nullopt);
    BundleInfo::SetPatchUrl("https://mirror.example.test/v3");
    BundleInfo::SetPatchUrl("");
    EXPECT_EQ(BundleInfo::replacedPatchUrl(), std::nullopt);
    BundleInfo::SetPatchUrl("HTTPS://CDN.EXAMPLE.TEST/GAME");
    EXPECT_EQ(BundleInfo::replacedPatchUrl(), "HTTPS://CDN.EXAMPLE.TEST/GAME") << "compared ordinally";
}

TEST_F(BundleInfoTest, TransformSendsShippedBundlesToThePackageAndRedirectsIdsThatStartWithThePatchUrl)
{
    Build(Description());
    BundleInfo::Initialize();
    const std::string root = kPatchUrl;
    const std::string mirror = "https://mirror.example.test/QA";

    struct Case {
        const char* name;
        std::string primaryKey;
        std::string internalId;
        const ResourceType& type;
        std::string withReplacement;
        std::string withoutReplacement;
    };
    const std::string remoteId = root + "/LinuxPlayer/x.bundle";
    const std::string twice = root + "/a.bundle?next=" + root + "/b.bundle";
    const std::string middle = "https://other.example.test/" + root + "/x.bundle";
    const std::string upper = "HTTPS://CDN.EXAMPLE.TEST/game/x.bundle";
    const std::string file = PackageBundleFolder() + "local.bundle";
    const Case cases[] = {
        {"remote bundle under the root", "x.bundle", remoteId, ResourceType::AssetBundle(),
            mirror + "/LinuxPlayer/x.bundle", remoteId},
        {"every occurrence of the root", "y.bundle", twice, ResourceType::AssetBundle(),
            mirror + "/a.bundle?next=" + mirror + "/b.bundle", twice},
        {"root in the middle only", "z.bundle", middle, ResourceType::AssetBundle(), middle, middle},
        {"root in another case", "u.bundle", upper, ResourceType::AssetBundle(), upper, upper},
        {"local file", "local.bundle", file, ResourceType::AssetBundle(), file, file},
        {"any type under the root", "Assets/readme.txt", root + "/readme.txt", ResourceType::TextAsset(),
            mirror + "/readme.txt", root + "/readme.txt"},
        {"shipped bundle with a remote id", "base.bundle", root + "/LinuxPlayer/base.bundle",
            ResourceType::AssetBundle(), PackageBundleFolder() + "base.bundle", PackageBundleFolder() + "base.bundle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto location = MakeLocation(c.primaryKey, c.internalId, "provider", c.type);
        BundleInfo::SetPatchUrl(mirror);
        EXPECT_EQ(Transform(*location), c.withReplacement);
        BundleInfo::SetPatchUrl("");
        EXPECT_EQ(Transform(*location), c.withoutReplacement);
    }

    // Bundle addresses follow the latest replacement.
    const auto location = MakeLocation("x.bundle", remoteId, "provider", ResourceType::AssetBundle());
    BundleInfo::SetPatchUrl("https://a.example.test");
    EXPECT_EQ(Transform(*location), "https://a.example.test/LinuxPlayer/x.bundle");
    BundleInfo::SetPatchUrl("https://b.example.test/Production");
    EXPECT_EQ(Transform(*location), "https://b.example.test/Production/LinuxPlayer/x.bundle");
}

TEST_F(BundleInfoTest, EmptyPatchUrlRedirectsNothingEvenWithAReplacement)
{
    Build(Description(""));
    BundleInfo::Initialize();
    ASSERT_EQ(BundleInfo::patchUrl(), "");

    BundleInfo::SetPatchUrl("https://mirror.example.test/QA");

    ASSERT_EQ(BundleInfo::replacedPatchUrl(), "https://mirror.example.test/QA");
    const auto location
        = MakeLocation("x.bundle", "https://cdn.example.test/x.bundle", "provider", ResourceType::AssetBundle());
    EXPECT_EQ(Transform(*location), "https://cdn.example.test/x.bundle");
}

TEST_F(BundleInfoTest, ShippedBundleLoadsFromThePackageWhenTheCatalogGivesItARemoteAddress)
{
    Build(Description(kPatchUrl, /*baseIsRemote=*/true));
    // The package ships the bundle that the catalog places on the server.
    fs::create_directories(Package() / "content" / "LinuxPlayer");
    fs::copy_file(Server() / "LinuxPlayer" / "base.bundle", Package() / "content" / "LinuxPlayer" / "base.bundle");
    WriteBundleList({"base.bundle"});
    BundleInfo::Initialize();
    InitializeContent();

    const auto base = Bundle("base.bundle");
    ASSERT_TRUE(base);
    ASSERT_EQ(base->InternalId(), std::string(kPatchUrl) + "/LinuxPlayer/base.bundle");
    EXPECT_EQ(Transform(*base), PackageBundleFolder() + "base.bundle");

    ResourceLocationSet remote;
    BundleInfo::GetRemoteBundles(remote);
    EXPECT_FALSE(remote.Contains(base));
    EXPECT_EQ(remote.Count(), 2u);

    // This build loads bundles from local files only, so the load succeeds only from the package.
    auto text = Content::LoadAssetAsync<engine::content::TextAsset>("Assets/base/hello.txt");
    text.WaitForCompletion();
    ASSERT_EQ(text.Status(), engine::content::AsyncOperationStatus::Succeeded);
    ASSERT_TRUE(text.Result());
    EXPECT_EQ(text.Result()->Text(), "hello");
    text.Release();
}

TEST_F(BundleInfoTest, RemoteBundlesOfTheCatalogAreItsWebBundlesThatDoNotShip)
{
    Build(Description());
    BundleInfo::Initialize();
    InitializeContent();
    log.clear();

    ResourceLocationSet remote;
    BundleInfo::GetRemoteBundles(remote);

    ASSERT_EQ(remote.Count(), 2u);
    EXPECT_EQ(remote.Items()[0]->PrimaryKey(), "levels.bundle");
    EXPECT_EQ(remote.Items()[1]->PrimaryKey(), "extras.bundle");
    EXPECT_FALSE(remote.Contains(Bundle("base.bundle")));
    EXPECT_EQ(AllMessages(), std::vector<std::string> {"[PATCH] 2 remote bundles"});

    // A second pass over the same set adds nothing; the count logged is the set's.
    BundleInfo::GetRemoteBundles(remote);
    EXPECT_EQ(remote.Count(), 2u);
    EXPECT_EQ(AllMessages().back(), "[PATCH] 2 remote bundles");
}

TEST_F(BundleInfoTest, RemoteBundleTestReadsTheTypeTheShippedNamesAndTheSchemeOfTheCatalogId)
{
    Build(Description());
    BundleInfo::Initialize();
    auto map = std::make_shared<engine::content::ResourceLocationMap>("test");
    const auto bundle = [](const char* key, const char* id) {
        return MakeLocation(key, id, "provider", ResourceType::AssetBundle());
    };
    struct Case {
        const char* name;
        engine::content::ResourceLocationPtr location;
        bool remote;
    };
    const Case cases[] = {
        {"secure scheme in upper case", bundle("upper.bundle", "HTTPS://CDN.EXAMPLE.TEST/upper.bundle"), true},
        {"plain web scheme", bundle("plain.bundle", "http://cdn.example.test/plain.bundle"), true},
        {"scheme without slashes", bundle("bare.bundle", "https:cdn/bare.bundle"), true},
        {"absolute file path", bundle("file.bundle", "/data/content/file.bundle"), false},
        {"relative file path", bundle("relative.bundle", "content/LinuxPlayer/relative.bundle"), false},
        {"other scheme", bundle("other.bundle", "httpx://cdn.example.test/other.bundle"), false},
        {"shipped name", bundle("base.bundle", "https://cdn.example.test/base.bundle"), false},
        {"web asset that is no bundle",
            MakeLocation(
                "Assets/readme.txt", "https://cdn.example.test/readme.txt", "provider", ResourceType::TextAsset()),
            false},
    };
    for (const Case& c : cases) {
        map->Add(c.location->PrimaryKey(), c.location);
    }
    // The same location under a second key (a label) is one entry.
    map->Add("label", cases[0].location);
    Content::AddResourceLocator(map);

    ResourceLocationSet remote;
    BundleInfo::GetRemoteBundles(remote);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(remote.Contains(c.location), c.remote);
    }
    EXPECT_EQ(remote.Count(), 3u);
    EXPECT_TRUE(Logged(LogType::Log, "[PATCH] 3 remote bundles"));
}

TEST_F(BundleInfoTest, SettingsWithoutTheCacheHashKeyLeaveTheCatalogPathsUnset)
{
    // Without a remote catalog the build writes only the main catalog's record.
    Json description = Description();
    description.erase("remoteLoadUrl");
    for (auto& group : description["groups"]) {
        group["remote"] = false;
    }
    Build(description);
    log.clear();

    BundleInfo::Initialize();

    EXPECT_EQ(BundleInfo::catalogCacheHash(), "");
    EXPECT_EQ(BundleInfo::catalogCache(), "");
    EXPECT_EQ(Messages(LogType::Error), std::vector<std::string> {"[PATCH] Catalog cache hash not found"});
    EXPECT_EQ(FindMessage(LogType::Log, {"[PATCH] Catalog cache"}), "");
    // The rest of the start-up is unaffected.
    EXPECT_EQ(BundleInfo::localBundlePath(), "content/LinuxPlayer/");
    EXPECT_TRUE(BundleInfo::IsLocalBundle("levels.bundle"));
    EXPECT_EQ(BundleInfo::patchUrl(), kPatchUrl);
}

TEST_F(BundleInfoTest, BrokenPackageFilesAreReportedAndTheStartUpGoesOnWithoutShippedBundles)
{
    struct Case {
        const char* name;
        const char* file; // relative to the package
        std::optional<std::string> text; // none: the file is removed
        bool settingsUsable;
    };
    const Case cases[] = {
        {"settings missing", "content/settings.json", std::nullopt, false},
        {"settings not JSON", "content/settings.json", "{\"m_buildTarget\": ", false},
        {"settings of the wrong shape", "content/settings.json", "{\"m_buildTarget\": 7}", false},
        {"settings not an object", "content/settings.json", "[]", false},
        {"bundle list missing", "bundle_list.json", std::nullopt, true},
        {"bundle list not JSON", "bundle_list.json", "{\"bundles\": [\"base.bundle\",", true},
        {"bundle list of the wrong shape", "bundle_list.json", "{\"bundles\": \"base.bundle\"}", true},
        {"bundle list not an object", "bundle_list.json", "[\"base.bundle\"]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(Description());
        if (c.text) {
            WriteText(Package() / c.file, *c.text);
        } else {
            fs::remove(Package() / c.file);
        }
        PlayerPrefs::SetString(BundleInfo::kPatchModeKey, "qa");
        Content::SetInternalIdTransform(nullptr);
        log.clear();

        ASSERT_NO_THROW(BundleInfo::Initialize());

        const auto errors = Messages(LogType::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.file), std::string::npos) << errors[0];
        EXPECT_FALSE(BundleInfo::IsLocalBundle("base.bundle"));
        if (c.settingsUsable) {
            EXPECT_EQ(BundleInfo::localBundlePath(), "content/LinuxPlayer/");
            EXPECT_NE(BundleInfo::catalogCacheHash(), "");
        } else {
            EXPECT_EQ(BundleInfo::localBundlePath(), "");
            EXPECT_EQ(BundleInfo::internalBundlePath(), "");
            EXPECT_EQ(BundleInfo::catalogCacheHash(), "");
            EXPECT_EQ(BundleInfo::catalogCache(), "");
        }
        // The patch URL and the transform are still set up.
        EXPECT_EQ(BundleInfo::patchUrl(), kPatchUrl);
        EXPECT_EQ(BundleInfo::replacedPatchUrl(), "https://cdn.example.test/QA");
        const auto levels = MakeLocation("levels.bundle", std::string(kPatchUrl) + "/LinuxPlayer/levels.bundle",
            "provider", ResourceType::AssetBundle());
        EXPECT_EQ(Transform(*levels), "https://cdn.example.test/QA/LinuxPlayer/levels.bundle");
    }
}

TEST_F(BundleInfoTest, UnreadableBuiltInRecordLeavesNoPatchUrlAndTheRestInPlace)
{
    Build(Description());
    WriteText(Package() / "game_version.json", "{\"patchUrl\": ");
    PlayerPrefs::SetString(BundleInfo::kPatchModeKey, "qa");

    ASSERT_NO_THROW(BundleInfo::Initialize());

    EXPECT_NE(FindMessage(LogType::Error, {"built-in game version"}), "");
    EXPECT_EQ(BundleInfo::patchUrl(), "");
    EXPECT_EQ(BundleInfo::replacedPatchUrl(), std::nullopt);
    EXPECT_TRUE(BundleInfo::IsLocalBundle("base.bundle"));
    const auto base
        = MakeLocation("base.bundle", "https://cdn.example.test/base.bundle", "provider", ResourceType::AssetBundle());
    EXPECT_EQ(Transform(*base), PackageBundleFolder() + "base.bundle");
}

TEST_F(BundleInfoTest, ShippedBundleNamesThatLeaveThePackageAreRefusedAndNeverMapped)
{
    Build(Description());
    fs::create_directories(Dir() / "outside");
    fs::create_directory_symlink(Dir() / "outside", Package() / "content" / "LinuxPlayer" / "link");
    struct Case {
        const char* name;
        std::string bundle;
        bool accepted;
    };
    const Case cases[] = {
        {"plain name", "base.bundle", true},
        {"dots inside a file name", "a..b.bundle", true},
        {"sub-folder inside the bundle folder", "sub/inner.bundle", true},
        {"parent folder", "../outside.bundle", false},
        {"parent folder, back slash", "..\\outside.bundle", false},
        {"climbs after a sub-folder", "sub/../../outside.bundle", false},
        {"climbs back in", "sub/../base.bundle", false},
        {"parent itself", "..", false},
        {"absolute path", "/etc/passwd", false},
        {"absolute, back slash", "\\server\\share.bundle", false},
        {"drive path", "C:\\Windows\\x.bundle", false},
        {"empty", "", false},
        {"link out of the package", "link/escape.bundle", false},
    };
    std::vector<std::string> names;
    for (const Case& c : cases) {
        names.push_back(c.bundle);
    }
    WriteBundleList(names);
    log.clear();

    BundleInfo::Initialize();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BundleInfo::IsLocalBundle(c.bundle), c.accepted);
        const auto location = MakeLocation(c.bundle.empty() ? "unnamed" : c.bundle,
            "https://cdn.example.test/elsewhere.bundle", "provider", ResourceType::AssetBundle());
        const std::string refusal = FindMessage(
            LogType::Error, {"[PATCH] Refused shipped bundle name \"" + c.bundle + "\"", "bundle_list.json"});
        if (c.accepted) {
            EXPECT_EQ(Transform(*location), PackageBundleFolder() + c.bundle);
            EXPECT_EQ(refusal, "");
        } else {
            EXPECT_EQ(Transform(*location), "https://cdn.example.test/elsewhere.bundle");
            EXPECT_NE(refusal, "");
        }
    }
    EXPECT_EQ(Messages(LogType::Error).size(), 10u);
}

TEST_F(BundleInfoTest, BuildTargetThatLeadsOutOfThePackageMapsNoBundle)
{
    const char* targets[] = {"../../outside", "/tmp"};
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        Build(Description());
        const fs::path settingsFile = Package() / "content" / "settings.json";
        auto settings = engine::content::ContentSettings::Parse(engine::json::ReadFile(settingsFile), "settings.json");
        settings.m_buildTarget = target;
        WriteText(settingsFile, settings.Serialize());
        log.clear();

        BundleInfo::Initialize();

        EXPECT_FALSE(BundleInfo::IsLocalBundle("base.bundle"));
        EXPECT_NE(
            FindMessage(LogType::Error, {"[PATCH] Refused shipped bundle name \"base.bundle\"", "outside the package"}),
            "");
    }
}

} // namespace
} // namespace GameCore::test
