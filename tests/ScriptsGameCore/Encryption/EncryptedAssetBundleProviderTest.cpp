/*
 * Loads text assets end to end through EncryptedAssetBundleProvider and judges the outcome by the
 * text returned, the error or the log lines written on the way. A test builds a package on disk
 * with a shipped group and a served remote group, both routed to the provider, then may damage the
 * file, set a server fault or change a location's path before loading. Content must be built and
 * initialized before anything is loaded, since the locations come from it. The last test works on
 * the bundle resource directly, without the fixture.
 */
#include <gtest/gtest.h>

#include "ReferenceAes.h"
#include "ScriptsGameCore/Encryption/DecryptedBundleResource.h"
#include "ScriptsGameCore/Encryption/EncryptedAssetBundleProvider.h"
#include "ScriptsGameCore/Encryption/EncryptionUtils.h"
#include "engine/content/AssetBundleProvider.h"
#include "engine/content/BundleCache.h"
#include "engine/content/ResourceLocationMap.h"
#include "engine/content/TextAsset.h"
#include "tests/engine/content/RemoteContentFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TestEngineOptions.h"

namespace GameCore {
namespace {

namespace fs = std::filesystem;
using engine::LogType;
using engine::content::AsyncOperationStatus;
using engine::content::BundleCache;
using engine::content::Content;
using engine::content::TextAsset;
using engine::content::testing::Fault;
using engine::json::Json;

const std::string kTag = "[EncryptedAssetBundleProvider] ";

class EncryptedAssetBundleProviderTest : public engine::content::testing::RemoteContentFixture {
protected:
    // Registration comes before BuildContent initializes the content system, so the provider id
    // written into the groups already has a provider behind it.
    EncryptedAssetBundleProviderTest() { EncryptedAssetBundleProvider::Register(); }

    // A package with the shipped group "secret" (address "secret", text "hidden text") stored
    // encrypted or plain, and a remote group "remote0" (address "asset0") the same way, both
    // loaded through the encrypted-bundle provider.
    void BuildContent(bool encryptShipped, bool encryptRemote)
    {
        // The version "v1" becomes part of the text that remote assets return, as in "text 0 v1".
        Json description = Description(1, "v1", encryptRemote);
        // The remote group is expected at index 1 of the description. The secret group is appended
        // below, so it does not shift that index.
        description["groups"][1]["provider"] = std::string(EncryptedAssetBundleProvider::kProviderId);
        description["groups"].push_back({{"name", "secret"}, {"remote", false}, {"encrypt", encryptShipped},
            {"provider", std::string(EncryptedAssetBundleProvider::kProviderId)},
            {"entries", Json::array({{{"address", "secret"}, {"source", Source("secret.txt", std::string("hidden text"))},
                {"kind", "text"}}})}});
        Build(description);
        Initialize();
    }
    fs::path ShippedSecret() const { return Package() / "content/LinuxPlayer/secret.bundle"; }

    // Loads the text asset at `address`; its text, or "failed: " + the error.
    std::string Load(const std::string& address)
    {
        // The text or error is copied into a string before Release, because releasing the last use
        // unloads the bundle that the asset came from. A failed load has a null Result, which
        // selects the "failed: " form, so a caller can compare both outcomes as plain strings.
        auto load = Content::LoadAssetAsync<TextAsset>(address);
        EXPECT_TRUE(Finish(load));
        std::string out = load.Result() ? load.Result()->Text() : "failed: " + ErrorOf(load);
        load.Release();
        return out;
    }
    // Matches by level and by the start of the message, so callers can leave out a variable tail
    // such as a path or size.
    bool Logged(LogType type, const std::string& prefix) const
    {
        return std::any_of(log.entries.begin(), log.entries.end(),
            [&](const auto& e) { return e.type == type && e.condition.starts_with(prefix); });
    }

    gctest::LogRecorder log;
};

TEST_F(EncryptedAssetBundleProviderTest, AnEncryptedShippedBundleIsDecryptedAndLoaded)
{
    BuildContent(true, false);
    // Confirms that the stored file really is encrypted. Otherwise the load could succeed through
    // the plain-bundle route and prove nothing about decryption.
    EXPECT_FALSE(engine::content::AssetBundle::IsPlainBundle(engine::json::ReadFile(ShippedSecret())));
    EXPECT_EQ(Load("secret"), "hidden text");
    EXPECT_TRUE(Logged(LogType::Log, kTag + "Starting to provide: "));
    EXPECT_TRUE(Logged(LogType::Log, kTag + "LoadType: Local, TransformedPath: "));
    EXPECT_TRUE(Logged(LogType::Log, kTag + "Successfully loaded encrypted bundle: "));
    EXPECT_EQ(Content::GetResourceManager().ActiveLoadCount(), 0u) << "release unloads the decrypted bundle";
}

TEST_F(EncryptedAssetBundleProviderTest, APlainLocalBundleLoadsWithoutDecryption)
{
    BuildContent(false, false);
    EXPECT_EQ(Load("secret"), "hidden text");
    EXPECT_TRUE(Logged(LogType::Warning, kTag + "File appears to be unencrypted AssetBundle, loading directly..."));
    EXPECT_TRUE(Logged(LogType::Log, kTag + "Successfully loaded unencrypted bundle: "));
    // The missing decryption message shows that the plain bundle was recognized before decryption,
    // not recovered after a failed attempt.
    EXPECT_FALSE(Logged(LogType::Log, kTag + "Decrypting data of size: "));
}

TEST_F(EncryptedAssetBundleProviderTest, DamagedLocalFilesFailTheLoadWithTheReason)
{
    BuildContent(true, false);
    const std::string path = ShippedSecret().string();
    // Recovers the valid bundle bytes so that the wrong-key case holds a real bundle, encrypted
    // with the right IV but another key.
    const std::string plain = EncryptionUtils::Decrypt(engine::json::ReadFile(ShippedSecret()));
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    // The cases stop at different stages. Empty data is refused first, and 7 bytes is below the
    // 16-byte minimum. The 33-byte input is two blocks plus one byte, so it cannot be deciphered;
    // Decrypt then hands its input back, and the failure appears only when those bytes are opened
    // as a bundle. The wrong key ends at the same stage.
    const Case cases[] = {
        {"0 bytes", "", "Downloaded data is null or empty from: " + path},
        {"7 bytes", "GCBUNDL", "Encrypted data too small: 7 bytes, minimum 16 bytes required"},
        {"signature but no bundle", "GCBUNDL1 and then nothing of a bundle.",
            "Failed to load AssetBundle from decrypted data: " + path},
        {"length not a multiple of 16", std::string(33, 'x'), "Failed to load AssetBundle from decrypted data: " + path},
        {"wrong key", gctest::ReferenceEncrypt(plain, "AnotherKey000000", EncryptionUtils::_iv()),
            "Failed to load AssetBundle from decrypted data: " + path},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, an error logged by an earlier case could satisfy the check for this one,
        // as three cases share a message.
        log.entries.clear();
        // The temporary stream is closed at the end of this statement, so the new bytes are on
        // disk before Load reads them.
        std::ofstream(ShippedSecret(), std::ios::binary | std::ios::trunc) << c.bytes;
        const std::string result = Load("secret");
        // Searches rather than compares, because the bundle's error arrives wrapped in the text of
        // the asset load that depended on it.
        EXPECT_NE(result.find(c.message), std::string::npos) << result;
        EXPECT_TRUE(Logged(LogType::Error, kTag + "Android failed to load: " + c.message));
    }
}

TEST_F(EncryptedAssetBundleProviderTest, ALocationWithoutAPathFailsAtOnce)
{
    BuildContent(true, false);
    // Empties the path of the bundle's location alone. The asset's own location keeps its id, so
    // the failure comes from the dependency.
    Content::SetInternalIdTransform([](const engine::content::ResourceLocation& location) {
        return location.PrimaryKey() == "secret.bundle" ? std::string() : std::string(location.InternalId());
    });
    // The message ends right after the colon because the path it would show is empty. This is the
    // one place where the whole nested error is pinned down.
    EXPECT_EQ(Load("secret"), "failed: Cannot load Resource<TextAsset>(secret): its dependency "
                              "Resource<IAssetBundleResource>(secret.bundle) failed: Invalid load type for encrypted bundle: ");
    EXPECT_TRUE(Logged(LogType::Log, kTag + "LoadType: None, TransformedPath: "));
}

TEST_F(EncryptedAssetBundleProviderTest, RemoteEncryptedBundlesAreCachedAsFetchedAndDecryptedOnLoad)
{
    BuildContent(false, true);
    // Read from the server's folder to compare with the cached file below, byte for byte.
    const std::string served = engine::json::ReadFile(Server() / "LinuxPlayer/remote0.bundle");
    EXPECT_EQ(Load("asset0"), "text 0 v1");
    EXPECT_TRUE(Logged(LogType::Log, kTag + "Loading web encrypted bundle: " + RemoteRoot() + "/remote0.bundle"));
    EXPECT_TRUE(Logged(LogType::Log, kTag + "Successfully loaded web encrypted bundle: "));
    const auto versions = BundleCache::Current().GetCachedVersions("remote0");
    // Stops the test here if the count is wrong, since versions[0] is read next.
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(engine::json::ReadFile(*BundleCache::Current().CachedPath("remote0", versions[0].hash)), served)
        << "the cache keeps the encrypted bytes as they were served";

    // Cleared so that the messages checked below can come only from the second load.
    log.entries.clear();
    EXPECT_EQ(Load("asset0"), "text 0 v1");
    EXPECT_EQ(Requests("/LinuxPlayer/remote0.bundle"), 1) << "the second load reads the cache";
    // A cached bundle is read as a local file, so the second load takes the Local route and
    // decrypts the stored bytes again.
    EXPECT_TRUE(Logged(LogType::Log, kTag + "LoadType: Local, TransformedPath: "));
    EXPECT_TRUE(Logged(LogType::Log, kTag + "Successfully loaded encrypted bundle: "));
}

TEST_F(EncryptedAssetBundleProviderTest, AnEncryptedWebLoadReportsItsBytesAsTheyArrive)
{
    // 300 * 1024 gives 307200 bytes of text, large enough for the download to be seen part way
    // through.
    Source("big.txt", std::string(300 * 1024, 'y'));
    Json description = Description(1, "v1", true);
    description["groups"][1]["entries"][0]["source"] = "big.txt";
    Build(description);
    Initialize();
    // The fault must be in place before the load starts, or the bundle could arrive whole before
    // progress is sampled.
    SetFault("/LinuxPlayer/remote0.bundle", Fault::Stall);
    auto load = Content::LoadAssetAsync<TextAsset>("asset0");
    ASSERT_TRUE(RunUntil([&] { return load.GetDownloadStatus().DownloadedBytes > 0; }))
        << "a stall timeout must see the bytes that came";
    // The total is already known while the transfer is held, so progress can be shown as a
    // fraction below one.
    EXPECT_GT(load.GetDownloadStatus().TotalBytes, load.GetDownloadStatus().DownloadedBytes);
    ReleaseStall();
    ASSERT_TRUE(Finish(load));
    EXPECT_EQ(load.Status(), AsyncOperationStatus::Failed) << "the stalled transfer was cut short";
    EXPECT_TRUE(Logged(LogType::Error, kTag + "Failed to load web bundle: Web request failed: "));
    load.Release();
    // A partial download must not enter the cache, where a later load would take it for the
    // bundle.
    EXPECT_TRUE(BundleCache::Current().GetCachedVersions("remote0").empty());
}

TEST_F(EncryptedAssetBundleProviderTest, APlainBundleFromTheWebStillLoadsAfterItsDecryptionFails)
{
    // Both groups are stored plain. The web route tries to decrypt whatever it receives, logs the
    // cryptographic error, gets the input back unchanged and can still open it as a bundle. Its
    // success message is therefore the same as for encrypted data.
    BuildContent(false, false);
    EXPECT_EQ(Load("asset0"), "text 0 v1");
    EXPECT_TRUE(Logged(LogType::Error, kTag + "Cryptographic error during decryption: "));
    EXPECT_TRUE(Logged(LogType::Log, kTag + "Successfully loaded web encrypted bundle: "));
}

TEST_F(EncryptedAssetBundleProviderTest, RemoteFaultsFailTheLoadAndCacheNothing)
{
    BuildContent(false, true);
    struct Case {
        const char* name;
        Fault fault;
        const char* reason;
    };
    // A 404 fails in the request itself, while altered and truncated bodies arrive and are then
    // rejected by the hash and size checks.
    const Case cases[] = {
        {"404", Fault::NotFound, "Web request failed: "},
        {"altered", Fault::Alter, "its hash is"},
        {"truncated", Fault::Truncate, "its size is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetFault("/LinuxPlayer/remote0.bundle", c.fault);
        const std::string result = Load("asset0");
        EXPECT_NE(result.find(c.reason), std::string::npos) << result;
        // Also keeps the cases independent: a bundle cached here would let the next case load
        // without meeting its fault.
        EXPECT_TRUE(BundleCache::Current().GetCachedVersions("remote0").empty());
    }
}

TEST(DecryptedBundleResourceTest, UnloadDropsTheBundleOnceAndReleaseFallsBackToTheStandardProvider)
{
    gctest::TempDir dir;
    // Declared after the directory, so the engine is destroyed first, while its files still exist.
    engine::Engine engine(gctest::TestEngineOptions(dir.Path()));
    const std::string bytes = engine::content::AssetBundle::Build("b", {{"k", engine::content::AssetKind::Text, "t", "x"}});
    auto bundle = engine::content::AssetBundle::LoadFromMemory(bytes);
    DecryptedBundleResource resource(bundle, nullptr);
    EXPECT_EQ(resource.GetAssetBundle(), bundle);
    resource.Unload();
    EXPECT_EQ(resource.GetAssetBundle(), nullptr);
    EXPECT_TRUE(bundle->IsUnloaded());
    // A second Unload must be harmless, as the resource has already let go of its bundle.
    resource.Unload();

    auto other = engine::content::AssetBundle::LoadFromMemory(bytes);
    // The declared type matters: std::any matches the exact type it holds, so a shared_ptr to the
    // derived AssetBundleResource would not be found by a cast to a shared_ptr of the interface.
    std::shared_ptr<engine::content::IAssetBundleResource> standard
        = std::make_shared<engine::content::AssetBundleResource>(other);
    const auto location = engine::content::MakeLocation(
        "b.bundle", "/x", EncryptedAssetBundleProvider::kProviderId, engine::content::ResourceType::AssetBundle());
    EncryptedAssetBundleProvider provider;
    // The value is not a DecryptedBundleResource, so Release has to pass it on to the standard
    // handling, which unloads the bundle.
    provider.Release(*location, std::any(standard));
    EXPECT_TRUE(other->IsUnloaded());
}

} // namespace
} // namespace GameCore
