/*
 * Exercises remote bundles and catalog updates against a local HTTP server that can be told to
 * misbehave on single paths. The tests build a package with remote groups, initialise, then
 * download, load or update, and compare three things: the handle's status and error, the bundle
 * cache on disk, and how often the server was asked. Transfers run on other threads, so handles
 * are waited for by ticking until they are done. To offer a newer version, a second build writes
 * into the same server folder while the installed package stays as it was. Restarting the engine
 * on the same folders shows what survives on disk.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "RemoteContentFixture.h"
#include "engine/content/AssetBundleRequestOptions.h"
#include "engine/content/BundleCache.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentHash.h"
#include "engine/content/ContentPaths.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/ResourceLocationMap.h"
#include "engine/content/TextAsset.h"

namespace engine::content {
namespace {

namespace fs = std::filesystem;
using engine::json::Json;
using testing::Fault;

class RemoteContentTest : public testing::RemoteContentFixture {
protected:
    // The remote bundle locations of the installed catalogs, in catalog order.
    LocationList RemoteBundles() const
    {
        LocationList out;
        for (const auto& locator : Content::ResourceLocators()) {
            const auto* map = dynamic_cast<const ResourceLocationMap*>(locator.get());
            map->ForEachLocation([&](const ResourceLocationPtr& location) {
                // A location that was already collected is skipped, so a bundle visited twice is
                // not counted twice in the byte sums. The linear search keeps the catalog order,
                // which tests use when they index into the list.
                if (location->ResourceType() == ResourceType::AssetBundle() && IsRemoteUrl(location->InternalId())
                    && std::find(out.begin(), out.end(), location) == out.end()) {
                    out.push_back(location);
                }
            });
        }
        return out;
    }
    // A cached bundle adds 0 to the sum, so a result of 0 means that every remote bundle of the
    // current catalogs is in the cache.
    std::int64_t BytesToDownload() const
    {
        std::int64_t total = 0;
        for (const auto& bundle : RemoteBundles()) {
            total += Content::GetResourceManager().ComputeSize(*bundle);
        }
        return total;
    }
    // Downloads every remote bundle; the finished handle (still to be released).
    AsyncOperationHandle<> Download()
    {
        // Waits for the end, so it does not suit a stalled transfer. The check is an EXPECT
        // because an ASSERT cannot be used in a function that returns a value.
        auto download = Content::DownloadDependenciesAsync(RemoteBundles());
        EXPECT_TRUE(Finish(download)) << "the download did not finish";
        return download;
    }
    // Gives the text, or "load failed: " followed by the error, so that a caller can compare
    // either outcome as one string. The text is copied before the release, which may destroy the
    // asset.
    std::string LoadText(const std::string& address)
    {
        auto load = Content::LoadAssetAsync<TextAsset>(address);
        EXPECT_TRUE(Finish(load));
        const std::string text = load.Result() ? load.Result()->Text() : "load failed: " + ErrorOf(load);
        load.Release();
        return text;
    }
    // One remote bundle of 256 KiB whose server sends half and then waits.
    void BuildWithAStallingBundle()
    {
        Source("big.txt", std::string(256 * 1024, 'x'));
        Json description = Description(1);
        // Group 0 is the shipped "core", so index 1 is remote0. Its only entry is pointed at the
        // large file in place of the short text.
        description["groups"][1]["entries"][0]["source"] = "big.txt";
        Build(description);
        Initialize();
        SetFault("/LinuxPlayer/remote0.bundle", Fault::Stall);
    }
    // Any version under this name counts. Tests that care about a particular version ask the cache
    // by hash.
    bool Cached(const std::string& bundleName) { return !BundleCache::Current().GetCachedVersions(bundleName).empty(); }
    bool AnyStagingFile() const
    {
        const auto files = DataFiles();
        // Files ending in ".part" are bundles still being written. One that remains after a
        // failure would be a leftover.
        return std::any_of(files.begin(), files.end(), [](const std::string& f) { return f.ends_with(".part"); });
    }
    // Builds `description` into another package (only its server folder is kept): the server
    // then offers a newer catalog than the package holds.
    void PublishOnServer(const Json& description)
    {
        tools::BuildOptions options;
        // A separate package folder keeps the installed catalog unchanged. With the same folder,
        // the package would be updated along with the server and there would be nothing newer to
        // offer.
        options.packageDir = dir_ / "next_package";
        options.serverDir = Server();
        tools::ContentBuilder::Build(tools::ContentDescription::FromJson(description, Sources()), options);
    }
    // Rewrites the package catalog through `spoil` and gives it a matching hash.
    void RewritePackageCatalog(const std::function<void(Json&)>& spoil)
    {
        const fs::path catalog = Package() / "content/catalog.json";
        Json json = engine::json::Parse(engine::json::ReadFile(catalog));
        spoil(json);
        const std::string text = engine::json::WriteCompact(json);
        engine::json::WriteFileAtomically(catalog, text);
        // The hash is taken from the rewritten text. With the old hash, initialisation would stop
        // at the mismatch and the changed entries would never be used.
        engine::json::WriteFileAtomically(ContentCatalog::HashPathFor(catalog), ContentHash::Hash128Hex(text));
    }
};

// Covers the ordinary life of the cache: the first download, loads from disk, a second download
// that fetches nothing, and a new start.
TEST_F(RemoteContentTest, DownloadsRemoteBundlesIntoTheCacheOnceAndLoadsThemFromThere)
{
    const auto built = Build(Description(3));
    Initialize();
    std::int64_t remoteBytes = 0;
    for (const auto& bundle : built.bundles) {
        // Shipped bundles are left out of the expected sum because they are never downloaded.
        remoteBytes += bundle.remote ? bundle.size : 0;
    }
    ASSERT_EQ(RemoteBundles().size(), 3u);
    EXPECT_EQ(BytesToDownload(), remoteBytes);

    auto download = Download();
    ASSERT_EQ(download.Status(), AsyncOperationStatus::Succeeded) << ErrorOf(download);
    const DownloadStatus status = download.GetDownloadStatus();
    EXPECT_EQ(status.TotalBytes, remoteBytes);
    EXPECT_EQ(status.DownloadedBytes, remoteBytes);
    EXPECT_FLOAT_EQ(status.Percent(), 1.0f);
    download.Release();
    EXPECT_EQ(BytesToDownload(), 0);
    for (const auto& bundle : built.bundles) {
        if (bundle.remote) {
            // The cache is asked by the name without its extension: "remote0.bundle" is cut at the
            // first dot to "remote0".
            const auto versions = BundleCache::Current().GetCachedVersions(bundle.name.substr(0, bundle.name.find('.')));
            ASSERT_EQ(versions.size(), 1u) << bundle.name;
            EXPECT_EQ(versions[0].hash.ToString(), bundle.hash);
        }
    }

    EXPECT_EQ(LoadText("asset1"), "text 1 v1");
    EXPECT_EQ(Requests("/LinuxPlayer/remote1.bundle"), 1) << "a cached bundle is loaded from the cache";
    // With everything cached, the download succeeds with a total of 0 bytes, and the request count
    // below stays at 1.
    auto again = Download();
    EXPECT_EQ(again.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_EQ(again.GetDownloadStatus().TotalBytes, 0);
    again.Release();
    EXPECT_EQ(Requests("/LinuxPlayer/remote0.bundle"), 1);

    // A new start knows the cache from its names and index.
    Restart();
    Initialize();
    EXPECT_EQ(BytesToDownload(), 0);
    EXPECT_EQ(LoadText("asset2"), "text 2 v1");
    EXPECT_EQ(Requests("/LinuxPlayer/remote2.bundle"), 1);
}

// No download comes first. The load itself has to fetch the bundle and must leave it in the cache,
// so that nothing remains to be downloaded.
TEST_F(RemoteContentTest, ABundleLoadedBeforeItWasDownloadedIsFetchedIntoTheCache)
{
    Build(Description(1));
    Initialize();
    EXPECT_EQ(LoadText("asset0"), "text 0 v1");
    EXPECT_TRUE(Cached("remote0"));
    EXPECT_EQ(BytesToDownload(), 0);
}

// Each server fault has to fail the download for its own reason and leave neither a cached bundle
// nor a partial file.
TEST_F(RemoteContentTest, ServerFaultsFailTheDownloadAndCacheNothing)
{
    Build(Description(1));
    Initialize();
    const std::string path = "/LinuxPlayer/remote0.bundle";
    struct Case {
        const char* name;
        Fault fault;
        const char* reason;
    };
    // Truncation halves the body and is caught by the size. Alteration changes one byte in the
    // middle and keeps the length, so only the hash can reveal it. The reasons expected here keep
    // the two checks apart.
    const Case cases[] = {
        {"404", Fault::NotFound, "404"},
        {"500", Fault::ServerError, "500"},
        {"truncated body", Fault::Truncate, "its size is"},
        {"altered body", Fault::Alter, "its hash is"},
        {"connection dropped mid-body", Fault::DropMidBody, "could not be downloaded"},
    };
    // The cases share one engine and one cache, so a bundle wrongly kept by one case would also
    // disturb the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetFault(path, c.fault);
        auto download = Download();
        EXPECT_EQ(download.Status(), AsyncOperationStatus::Failed);
        const std::string error = ErrorOf(download);
        EXPECT_NE(error.find("remote0"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        download.Release();
        EXPECT_FALSE(Cached("remote0"));
        EXPECT_FALSE(AnyStagingFile());
        EXPECT_GT(BytesToDownload(), 0);
        // A load of the asset fails the same way and leaves nothing either.
        EXPECT_NE(LoadText("asset0").find("load failed"), std::string::npos);
        EXPECT_FALSE(Cached("remote0"));
    }
    // The same engine now succeeds, which shows that an earlier failure is not remembered against
    // the bundle.
    SetFault(path, Fault::None);
    auto download = Download();
    EXPECT_EQ(download.Status(), AsyncOperationStatus::Succeeded) << ErrorOf(download);
    download.Release();
    EXPECT_TRUE(Cached("remote0"));
}

TEST_F(RemoteContentTest, AStalledDownloadShowsItsProgressAndCanBeStoppedBeforeItIsReleased)
{
    BuildWithAStallingBundle();

    // The request is made directly because the Download helper waits for the end, and this
    // transfer stands still halfway.
    auto download = Content::DownloadDependenciesAsync(RemoteBundles());
    ASSERT_TRUE(RunUntil([&] { return download.GetDownloadStatus().DownloadedBytes > 0; }))
        << "bytes that arrived show before the transfer ends";
    EXPECT_FALSE(download.IsDone());
    EXPECT_LT(download.GetDownloadStatus().DownloadedBytes, download.GetDownloadStatus().TotalBytes);
    // Stopping finishes the handle within the call, with no Tick in between. The handle stays
    // valid so that its status and error can be read, and it still has to be released.
    Content::StopDownload(download);
    ASSERT_TRUE(download.IsDone());
    EXPECT_EQ(download.Status(), AsyncOperationStatus::Failed);
    EXPECT_EQ(ErrorOf(download), "The download was stopped");
    download.Release();
    // Lets the server's handler end and then ticks on, which gives a late result the chance to
    // arrive. It must not reach the cache or leave a partial file.
    ReleaseStall();
    Tick(20);
    EXPECT_FALSE(Cached("remote0"));
    EXPECT_FALSE(AnyStagingFile());
}

// Here the handle is released without being stopped first. The release alone has to end the
// transfer, and the handle is invalid at once.
TEST_F(RemoteContentTest, ReleasingARunningDownloadStopsIt)
{
    BuildWithAStallingBundle();
    auto download = Content::DownloadDependenciesAsync(RemoteBundles());
    ASSERT_TRUE(RunUntil([&] { return download.GetDownloadStatus().DownloadedBytes > 0; }));
    download.Release();
    EXPECT_FALSE(download.IsValid());
    // The fault is removed before the stall ends, so a request made again would receive a whole,
    // valid bundle. If the download went on in secret, the cache would show it.
    SetFault("/LinuxPlayer/remote0.bundle", Fault::None);
    ReleaseStall();
    Tick(20);
    EXPECT_FALSE(Cached("remote0")) << "nothing of a released download reaches the cache";
}

// The catalog is well formed and its hash fits, but two of its entries lead out of their folders.
// Both have to be refused at the point of use.
TEST_F(RemoteContentTest, CatalogNamesThatLeaveTheCacheAreRefusedAndNothingIsWrittenOutside)
{
    Build(Description(1));
    // Two separate routes are tried: the remote bundle's name, from which its place in the cache
    // is derived, and the shipped bundle's internal id, which is a path to read from.
    RewritePackageCatalog([](Json& catalog) {
        for (auto& bundle : catalog["bundles"]) {
            if (bundle["bundleName"] == "remote0") {
                bundle["bundleName"] = "../../../outside";
            }
            if (bundle["bundleName"] == "core") {
                bundle["internalId"] = "{PersistentDataPath}/../../escape.bundle";
            }
        }
    });
    // Initialisation still succeeds, since these names and paths do not matter until a bundle is
    // downloaded or loaded.
    Initialize();
    auto download = Download();
    EXPECT_EQ(download.Status(), AsyncOperationStatus::Failed);
    EXPECT_NE(ErrorOf(download).find("Refused bundle"), std::string::npos) << ErrorOf(download);
    download.Release();
    EXPECT_EQ(Requests("/LinuxPlayer/remote0.bundle"), 0) << "nothing is fetched for a refused name";
    EXPECT_NE(LoadText("asset0").find("load failed"), std::string::npos);
    const std::string core = LoadText("core");
    EXPECT_NE(core.find("outside the content folders"), std::string::npos) << core;
    // Walks the whole test folder and not just the cache, because a name that climbs three levels
    // would put its file somewhere above the cache folder.
    for (const auto& entry : fs::recursive_directory_iterator(dir_.Path())) {
        EXPECT_EQ(entry.path().filename().string().find("outside"), std::string::npos) << entry.path();
    }
}

// Simulates a disk that fills up during the write, then a retry once there is room again.
TEST_F(RemoteContentTest, AFullDiskFailsTheDownloadWithTheReasonAndLeavesTheCacheAsItWas)
{
    Build(Description(2));
    Initialize();
    // A third of the bytes is written before the error is thrown, so there is a partial file to
    // clean up. ENOSPC in the generic category supplies the system's text that the test looks for
    // in the message.
    BundleCache::Current().SetFileWriter([](const fs::path& file, std::string_view bytes) {
        std::ofstream(file, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
        throw engine::json::FileError(file, "write", std::error_code(ENOSPC, std::generic_category()));
    });
    auto download = Download();
    EXPECT_EQ(download.Status(), AsyncOperationStatus::Failed);
    EXPECT_NE(ErrorOf(download).find("No space left on device"), std::string::npos) << ErrorOf(download);
    download.Release();
    // The other bundle's write may still be on a worker when the first failure ends the download.
    EXPECT_TRUE(RunUntil([&] { return !AnyStagingFile(); }, std::chrono::seconds(10)));
    EXPECT_EQ(BundleCache::Current().BundleCount(), 0u);
    // A second cache object on the same folder has to rely on what is on disk. The line before
    // asks the live object, so together they show that memory and disk agree.
    EXPECT_EQ(BundleCache(BundleCache::Current().Folder()).BundleCount(), 0u) << "the index agrees";

    // Passing null brings back the ordinary writing, and the same engine can then complete both
    // bundles.
    BundleCache::Current().SetFileWriter(nullptr);
    auto retry = Download();
    EXPECT_EQ(retry.Status(), AsyncOperationStatus::Succeeded) << ErrorOf(retry);
    retry.Release();
    EXPECT_EQ(BundleCache::Current().BundleCount(), 2u);
}

// Shuts the engine down in the middle of a cache write and checks that the next start finds a
// usable cache.
TEST_F(RemoteContentTest, AnEngineDestroyedWhileABundleIsWrittenLeavesACacheTheNextStartReads)
{
    Build(Description(1));
    Initialize();
    // The flag is written on the worker and read by the test's thread, hence the atomic. Shared
    // ownership lets the writer keep it for as long as the writer itself exists.
    auto entered = std::make_shared<std::atomic<bool>>(false);
    BundleCache::Current().SetFileWriter([entered](const fs::path& file, std::string_view bytes) {
        *entered = true;
        // The pause keeps the write going long enough for the engine to be destroyed during it.
        // The wait below returns as soon as the flag is set, well within these 200 milliseconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::ofstream(file, std::ios::binary) << bytes;
    });
    auto download = Content::DownloadDependenciesAsync(RemoteBundles());
    ASSERT_TRUE(RunUntil([&] { return entered->load(); }));
    engine_.reset(); // waits for the write on its worker; its result reaches nobody

    Restart();
    Initialize();
    EXPECT_EQ(BytesToDownload(), 0) << "the checked file that got its name counts as cached";
    EXPECT_EQ(LoadText("asset0"), "text 0 v1");
    // The single request is the one made by the first engine. The second start loaded the asset
    // without asking the server again.
    EXPECT_EQ(Requests("/LinuxPlayer/remote0.bundle"), 1);
}

// A cached file is damaged behind the cache's back. The next load has to notice, fetch the bundle
// again and still deliver the right text.
TEST_F(RemoteContentTest, ADamagedCachedBundleIsDroppedAndFetchedAgain)
{
    Build(Description(1));
    Initialize();
    Download().Release();
    const auto versions = BundleCache::Current().GetCachedVersions("remote0");
    ASSERT_EQ(versions.size(), 1u);
    const fs::path file = *BundleCache::Current().CachedPath("remote0", versions[0].hash);
    std::string bytes = engine::json::ReadFile(file);
    // Flips one bit of the last byte. The length stays the same, so a size check would not notice
    // and the contents have to be hashed.
    bytes[bytes.size() - 1] ^= 1;
    std::ofstream(file, std::ios::binary) << bytes;

    EXPECT_EQ(LoadText("asset0"), "text 0 v1");
    EXPECT_EQ(Requests("/LinuxPlayer/remote0.bundle"), 2);
    // The path is the same as before, and the file there now matches its version again: the
    // damaged copy was replaced and not merely passed over.
    EXPECT_EQ(ContentHash::Hash128Hex(engine::json::ReadFile(file)), versions[0].hash.ToString());
}

// Clearing works by version and not by name: another version of the same bundle and a different
// bundle both have to stay.
TEST_F(RemoteContentTest, ClearingTheDependencyCacheDeletesOnlyTheVersionsNamed)
{
    Build(Description(2));
    Initialize();
    Download().Release();
    // Adds a second version of remote0 straight into the cache. Its contents need not be a real
    // bundle because nothing loads it.
    BundleCache::Current().Store("remote0", *Hash128::Parse(std::string(32, 'e')), "an older version");
    // The first location is remote0 in the version the catalog names. The version of repeated "e"
    // is not in this list and so must survive.
    const LocationList first = {RemoteBundles()[0]};
    auto clear = Content::ClearDependencyCacheAsync(first);
    ASSERT_TRUE(Finish(clear));
    EXPECT_TRUE(clear.Result());
    clear.Release();
    const auto left = BundleCache::Current().GetCachedVersions("remote0");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].hash.ToString(), std::string(32, 'e'));
    EXPECT_TRUE(Cached("remote1"));
}

// Goes through the whole update: no update offered, a newer catalog published, checked for,
// installed and kept for the next start.
TEST_F(RemoteContentTest, CatalogUpdateCheckAndUpdate)
{
    Build(Description(2, "v1"));
    Initialize();
    auto check = Content::CheckForCatalogUpdates();
    ASSERT_TRUE(Finish(check));
    ASSERT_EQ(check.Status(), AsyncOperationStatus::Succeeded) << ErrorOf(check);
    EXPECT_TRUE(check.Result().empty()) << "the server offers the catalog the package holds";
    check.Release();

    // Both builds use the same bundle names, and only the texts and therefore the hashes differ.
    // The catalog id that the check returns is what the update takes as its input.
    PublishOnServer(Description(2, "v2"));
    check = Content::CheckForCatalogUpdates();
    ASSERT_TRUE(Finish(check));
    ASSERT_EQ(check.Status(), AsyncOperationStatus::Succeeded) << ErrorOf(check);
    const std::vector<std::string> ids = check.Result();
    EXPECT_EQ(ids, (std::vector<std::string> {"catalog"}));
    check.Release();

    auto update = Content::UpdateCatalogs(ids, false);
    ASSERT_TRUE(Finish(update));
    ASSERT_EQ(update.Status(), AsyncOperationStatus::Succeeded) << ErrorOf(update);
    ASSERT_EQ(update.Result().size(), 1u);
    update.Release();
    EXPECT_EQ(Content::ResourceLocators().size(), 1u) << "the new catalog replaces the old";
    const fs::path cached = Data() / "content/catalog_remote.json";
    // The stored copy must equal the server's file byte for byte, and so must the hash file,
    // because the two are compared with each other when a catalog is read.
    EXPECT_EQ(engine::json::ReadFile(cached), engine::json::ReadFile(Server() / "LinuxPlayer/catalog_remote.json"));
    EXPECT_EQ(engine::json::ReadFile(Data() / "content/catalog_remote.hash"),
        engine::json::ReadFile(Server() / "LinuxPlayer/catalog_remote.hash"));
    EXPECT_EQ(LoadText("asset1"), "text 1 v2");

    check = Content::CheckForCatalogUpdates();
    ASSERT_TRUE(Finish(check));
    EXPECT_TRUE(check.Result().empty()) << "after the update the loaded catalog is the server's";
    check.Release();

    // The next start loads the cached catalog.
    Restart();
    // The package still holds the v1 catalog, so a v2 text after the restart can only come through
    // the catalog stored in the data folder.
    Initialize();
    EXPECT_EQ(LoadText("asset0"), "text 0 v2");
}

// Faults are put on the catalog or its hash file. Whatever goes wrong, no catalog file may be
// stored and the loaded catalog must keep working.
TEST_F(RemoteContentTest, AFailedCatalogCheckOrUpdateWritesNothing)
{
    Build(Description(1, "v1"));
    Initialize();
    // Caches the v1 bundle before v2 replaces it on the server. From then on a v1 text can come
    // only from the cache, which is what the loads in the loop depend on.
    Download().Release();
    PublishOnServer(Description(1, "v2"));
    struct Case {
        const char* name;
        const char* path;
        Fault fault;
        bool checkFails;
        const char* reason;
    };
    // The check needs just the hash file, so faults on the catalog itself leave it successful and
    // show only in the update. Altered and truncated catalogs give the same reason, since both are
    // caught by the hash.
    const Case cases[] = {
        {"hash 404", "/LinuxPlayer/catalog_remote.hash", Fault::NotFound, true, "404"},
        {"hash 500", "/LinuxPlayer/catalog_remote.hash", Fault::ServerError, true, "500"},
        {"catalog 404", "/LinuxPlayer/catalog_remote.json", Fault::NotFound, false, "404"},
        {"catalog altered", "/LinuxPlayer/catalog_remote.json", Fault::Alter, false, "does not match its hash"},
        {"catalog truncated", "/LinuxPlayer/catalog_remote.json", Fault::Truncate, false, "does not match its hash"},
        {"catalog dropped mid-body", "/LinuxPlayer/catalog_remote.json", Fault::DropMidBody, false, "catalog"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetFault(c.path, c.fault);
        auto check = Content::CheckForCatalogUpdates();
        ASSERT_TRUE(Finish(check));
        EXPECT_EQ(check.Status(), c.checkFails ? AsyncOperationStatus::Failed : AsyncOperationStatus::Succeeded);
        check.Release();
        // The id is passed directly and not taken from the check, so the update is tried even
        // where the check has failed.
        auto update = Content::UpdateCatalogs({"catalog"}, true);
        ASSERT_TRUE(Finish(update));
        EXPECT_EQ(update.Status(), AsyncOperationStatus::Failed);
        EXPECT_NE(ErrorOf(update).find(c.reason), std::string::npos) << ErrorOf(update);
        update.Release();
        EXPECT_FALSE(fs::exists(Data() / "content/catalog_remote.json"));
        EXPECT_FALSE(fs::exists(Data() / "content/catalog_remote.hash"));
        EXPECT_EQ(LoadText("asset0"), "text 0 v1") << "the loaded catalog stays";
        // Clears the path again, because the next case may put its fault on the other file and
        // must meet only that one.
        SetFault(c.path, Fault::None);
    }
    // An id that belongs to no loaded catalog has to fail with its own message.
    auto unknown = Content::UpdateCatalogs({"other"}, false);
    ASSERT_TRUE(Finish(unknown));
    EXPECT_NE(ErrorOf(unknown).find("No updatable catalog"), std::string::npos);
    unknown.Release();
}

// Old bundles are kept until their replacements have arrived, so a failed download does not cost
// the player what was already there. The test follows one old version through the update, a failed
// download and a successful one.
TEST_F(RemoteContentTest, TheCacheDropsTheOldCatalogsBundlesOnlyAfterASuccessfulDownload)
{
    Build(Description(2, "v1"));
    Initialize();
    Download().Release();
    const auto oldVersion = BundleCache::Current().GetCachedVersions("remote0").at(0).hash;

    PublishOnServer(Description(2, "v2"));
    auto update = Content::UpdateCatalogs({"catalog"}, true);
    ASSERT_TRUE(Finish(update));
    ASSERT_EQ(update.Status(), AsyncOperationStatus::Succeeded) << ErrorOf(update);
    update.Release();
    EXPECT_TRUE(BundleCache::Current().IsCached("remote0", oldVersion)) << "nothing is dropped at the update";

    // Only one of the two bundles fails. remote0 is still available in its new version, yet its
    // old one must stay because the download as a whole did not succeed.
    SetFault("/LinuxPlayer/remote1.bundle", Fault::NotFound);
    auto failed = Download();
    EXPECT_EQ(failed.Status(), AsyncOperationStatus::Failed);
    failed.Release();
    EXPECT_TRUE(BundleCache::Current().IsCached("remote0", oldVersion)) << "a failed download keeps the old bundles";

    SetFault("/LinuxPlayer/remote1.bundle", Fault::None);
    auto done = Download();
    EXPECT_EQ(done.Status(), AsyncOperationStatus::Succeeded) << ErrorOf(done);
    done.Release();
    EXPECT_FALSE(BundleCache::Current().IsCached("remote0", oldVersion)) << "the old version goes after success";
    // Two bundles remain, one new version each. With the old versions still present there would be
    // four.
    EXPECT_EQ(BundleCache::Current().BundleCount(), 2u);
}

// An update leaves a clean-up waiting for the next successful download. If the catalogs are
// removed in between, that clean-up has to be forgotten.
TEST_F(RemoteContentTest, RemovingTheLocatorsDropsAPendingClean)
{
    Build(Description(1, "v1"));
    Initialize();
    Download().Release();
    PublishOnServer(Description(1, "v2"));
    auto update = Content::UpdateCatalogs({"catalog"}, true);
    ASSERT_TRUE(Finish(update));
    update.Release();
    // A cancel: back to the package catalog, whose bundle is cached.
    Content::ClearResourceLocators();
    // Makes the v1 catalog current again, so the bundle that the waiting clean-up would have
    // deleted is the one now in use.
    auto reload = Content::LoadContentCatalogAsync((Package() / "content/catalog.json").string());
    ASSERT_TRUE(Finish(reload));
    reload.Release();
    auto download = Download();
    EXPECT_EQ(download.Status(), AsyncOperationStatus::Succeeded);
    download.Release();
    // The download had nothing to fetch but did succeed, which is the moment a waiting clean-up
    // would run. The count of 1 and the 0 bytes left show that the v1 bundle was not deleted.
    EXPECT_EQ(BundleCache::Current().BundleCount(), 1u);
    EXPECT_EQ(BytesToDownload(), 0);
}

} // namespace
} // namespace engine::content
