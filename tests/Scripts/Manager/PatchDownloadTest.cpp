// The bundle download of the patch flow under faults: a stalled, dropped, refused, truncated or
// altered bundle, a full disk; the interruption prompt, retry and cancel, and the flow left to
// itself when nobody answers prompts.
#include "PatchFlowFixture.h"

#include "engine/content/BundleCache.h"
#include "engine/json/FileIo.h"

namespace GameCore::test {
namespace {

using engine::LogType;
using Kind = tools::ServerFault::Kind;

// Each test starts from an install that has been patched once, then breaks the second patch. The
// saved catalog and hash texts are the reference for what a failed or cancelled run has to leave
// behind.
class PatchDownloadTest : public PatchFlowFixture {
protected:
    // An older package with a cached catalog from an earlier patch (so a restore has something
    // to bring back), and a server with a newer build of the remote group.
    void BuildAndPatchOnce()
    {
        WriteText(Sources() / "hello.txt", "hello");
        RandomSource("v1.bin", 200 * 1024, 1);
        RandomSource("v2.bin", 200 * 1024, 2);
        RandomSource("v3.bin", 200 * 1024, 3);
        const auto groups = [this](const char* source) {
            return Json::array({Group("base", false, Json::array({TextEntry("Assets/base/hello.txt", "hello.txt")})),
                Group("levels", true, Json::array({TextEntry("Assets/levels/one.bin", source)}))});
        };
        // Three builds follow each other: the package holds v1 as 1.0.0, the first run patches to
        // v2 as 1.0.1, and the server then moves on to v3 as 1.0.2. At 200 KiB the bundle stays
        // under the one-mebibyte prompt limit, so the first run completes without an answer.
        BuildPackage(Description(GameVersionJson("0"), groups("v1.bin")));
        BuildServer(Description(GameVersionJson("1"), groups("v2.bin")));
        Start();
        ASSERT_TRUE(RunUntilComplete());
        ASSERT_TRUE(Events().success);
        // Read before the server is rebuilt, and asserted present, so that
        // `ExpectCatalogFromBefore` cannot pass by comparing two missing files.
        _catalogBefore = ReadText(CachedCatalog());
        _hashBefore = ReadText(CachedHash());
        ASSERT_TRUE(_catalogBefore && _hashBefore);
        BuildServer(Description(GameVersionJson("2"), groups("v3.bin")));
    }

    fs::path ServedBundle() const { return Server() / kBuildTarget / "levels.bundle"; }

    // A restore has to bring back the exact bytes and also clear its own traces: a leftover locker
    // or `.bak` copy fails the check even when the pair is right.
    void ExpectCatalogFromBefore() const
    {
        EXPECT_EQ(ReadText(CachedCatalog()), _catalogBefore);
        EXPECT_EQ(ReadText(CachedHash()), _hashBefore);
        EXPECT_FALSE(fs::exists(Locker()));
        EXPECT_FALSE(fs::exists(CachedCatalog().string() + ".bak"));
        EXPECT_FALSE(fs::exists(CachedHash().string() + ".bak"));
    }

    // Versions of the remote bundle in the engine's cache.
    static std::size_t CachedVersions()
    {
        return engine::content::BundleCache::Current().GetCachedVersions("levels").size();
    }

    std::optional<std::string> _catalogBefore;
    std::optional<std::string> _hashBefore;
};

TEST_F(PatchDownloadTest, AFailedDownloadAsksTheScreenThenARetrySucceeds)
{
    struct Case {
        const char* name;
        std::function<void()> breakServer;
        std::function<void()> mendServer;
        // Only the stall row needs a limit, because a stalled connection does not end by itself;
        // the other faults end the request and keep the default of 0.
        float downloadTimeout;
    };
    const std::vector<Case> cases {
        {"a stall longer than the timeout", [this] { SetFault(Kind::Stall, "levels.bundle", 4096); },
            [this] { ClearFault(); }, 2.0f},
        {"a connection dropped mid-body", [this] { SetFault(Kind::Drop, "levels.bundle", 4096); },
            [this] { ClearFault(); }, 0.0f},
        {"404", [this] { SetFault(Kind::Status, "levels.bundle", 0, 404); }, [this] { ClearFault(); }, 0.0f},
        {"500", [this] { SetFault(Kind::Status, "levels.bundle", 0, 500); }, [this] { ClearFault(); }, 0.0f},
        {"a truncated bundle",
            [this] {
                // The whole bundle is kept beside the served one as `.good`, and mending renames
                // it back over the damaged file.
                const std::string bytes = engine::json::ReadFile(ServedBundle());
                engine::json::WriteFileAtomically(ServedBundle().string() + ".good", bytes);
                engine::json::WriteFileAtomically(ServedBundle(), bytes.substr(0, bytes.size() / 2));
            },
            [this] { fs::rename(ServedBundle().string() + ".good", ServedBundle()); }, 0.0f},
        {"an altered bundle",
            [this] {
                std::string bytes = engine::json::ReadFile(ServedBundle());
                engine::json::WriteFileAtomically(ServedBundle().string() + ".good", bytes);
                // XOR with a non-zero mask is certain to change the byte while the length stays
                // the same, so a size check alone would not notice this damage.
                bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5A);
                engine::json::WriteFileAtomically(ServedBundle(), bytes);
            },
            [this] { fs::rename(ServedBundle().string() + ".good", ServedBundle()); }, 0.0f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Without this the catalog and bundles of the previous row would carry over, and the first
        // patch would not begin from the package's state.
        fs::remove_all(Persistent());
        BuildAndPatchOnce();
        // Has to come after `BuildAndPatchOnce`: building empties the server folder, which would
        // undo the damage, and the first patch needs an intact bundle.
        row.breakServer();
        engine::Ref<PatchManager> manager = Start(row.downloadTimeout);
        ASSERT_TRUE(RunUntil([this] { return Events().interruptions > 0; }));
        // Extra frames give a flow that wrongly goes on the chance to complete before the count is
        // checked.
        RunFrames(10);
        EXPECT_EQ(Events().completions, 0) << "the flow waits for the player";
        EXPECT_EQ(CachedVersions(), 1u) << "only the earlier patch's version; nothing half-done is cached";
        EXPECT_TRUE(Logged(LogType::Warning, "[PATCH] Download cache is cleared."));
        EXPECT_TRUE(fs::exists(Locker())) << "the updated catalog is still guarded";

        // The server is mended first, so the retry requests a good bundle. The retry continues the
        // same run on the same manager, which is why one completion is expected in total.
        row.mendServer();
        manager->StartDownload();
        ASSERT_TRUE(RunUntilComplete());
        EXPECT_TRUE(Events().success) << Events().error.value_or("");
        EXPECT_EQ(Events().completions, 1);
        EXPECT_EQ(CachedVersions(), 1u) << "the old catalog's version goes once the new one is in";
        EXPECT_FALSE(fs::exists(Locker()));
    }
}

TEST_F(PatchDownloadTest, AFailedCatalogCheckOrUpdateLeavesTheCatalogFromBefore)
{
    struct Case {
        const char* name;
        const char* failingFile;
        const char* logged;
    };
    const std::vector<Case> cases {
        {"the remote hash cannot be fetched", "catalog_remote.hash", "[PATCH] CheckForCatalogUpdates Failed: "},
        {"the new catalog cannot be fetched", "catalog_remote.json", "[PATCH] UpdateCatalogs Failed: "},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        fs::remove_all(Persistent());
        BuildAndPatchOnce();
        // The server counts requests over the whole test, including the first patch and earlier
        // rows, so only the difference tells whether this run downloaded.
        const int downloadsBefore = Requests("levels.bundle");
        // Set only now, since the first patch fetches the same two files and must succeed.
        SetFault(Kind::Status, row.failingFile, 0, 500);
        Start();
        ASSERT_TRUE(RunUntilComplete());
        EXPECT_FALSE(Events().success);
        ASSERT_TRUE(Events().error);
        EXPECT_FALSE(Events().error->empty());
        EXPECT_TRUE(LoggedContaining(row.logged));
        EXPECT_EQ(Requests("levels.bundle"), downloadsBefore) << "nothing downloaded";
        ExpectCatalogFromBefore();
        // A fault left in place would also hit the next row's first patch.
        ClearFault();
    }
}

TEST_F(PatchDownloadTest, TheStallTimeoutNamesItsSeconds)
{
    BuildAndPatchOnce();
    SetFault(Kind::Stall, "levels.bundle", 4096);
    Start(2.5f);
    // Each tick passes 0.1 s instead of 1/30 s, so 2.5 s of frame time takes 25 frames rather than
    // 75.
    ASSERT_TRUE(RunUntil([this] { return Events().interruptions > 0; }, 0.1f));
    EXPECT_TRUE(Logged(LogType::Error, "[PATCH] Download timeout after 2.5s"));
    EXPECT_GT(Events().progressEvents, 0);
}

TEST_F(PatchDownloadTest, CancelAfterAnInterruptionRestoresTheCatalogAndItsBundlesFromBefore)
{
    BuildAndPatchOnce();
    SetFault(Kind::Drop, "levels.bundle", 4096);
    engine::Ref<PatchManager> manager = Start();
    ASSERT_TRUE(RunUntil([this] { return Events().interruptions > 0; }));

    manager->CancelDownload();
    ASSERT_TRUE(RunUntilComplete());

    EXPECT_FALSE(Events().needReboot);
    ExpectCatalogFromBefore();
    EXPECT_EQ(CachedVersions(), 1u) << "the old catalog's bundle is still there";
    const auto saved = GameVersion::CreateFromJson(ReadText(SavedVersion()));
    ASSERT_TRUE(saved);
    // 1.0.1 was saved by the first patch; the server offers 1.0.2 by now, and a cancelled run must
    // not record it.
    EXPECT_EQ(saved->fullVersion(), "1.0.1") << "the newer remote record is not saved";
}

TEST_F(PatchDownloadTest, WithoutAnInterruptionHandlerAFailedDownloadRestoresAndCompletesAsFailed)
{
    BuildAndPatchOnce();
    SetFault(Kind::Status, "levels.bundle", 0, 500);
    // The last argument leaves both prompts without a handler, so nobody could answer and the flow
    // has to end the run itself.
    Start(0, false, false);
    ASSERT_TRUE(RunUntilComplete());

    EXPECT_FALSE(Events().success);
    ASSERT_TRUE(Events().error);
    EXPECT_FALSE(Events().error->empty());
    EXPECT_FALSE(Events().needReboot);
    ExpectCatalogFromBefore();
    EXPECT_EQ(CachedVersions(), 1u);
}

TEST_F(PatchDownloadTest, AFullDiskWhileWritingABundleIsAClearErrorAndLeavesTheCacheAsItWas)
{
    BuildAndPatchOnce();
    engine::Ref<PatchManager> manager = Start(0, false, false);
    // Swapped in after `Start`, which replaces the engine, and before the first tick, so the
    // download meets the failing writer.
    engine::content::BundleCache::Current().SetFileWriter([](const fs::path& file, std::string_view) {
        throw engine::json::FileError(file, "write", std::make_error_code(std::errc::no_space_on_device));
    });
    ASSERT_TRUE(RunUntilComplete());

    EXPECT_FALSE(Events().success);
    ASSERT_TRUE(Events().error);
    // The system text for this error code is "No space left on device"; looking for one word of it
    // shows that the cause reaches the player's message.
    EXPECT_NE(Events().error->find("space"), std::string::npos) << *Events().error;
    ExpectCatalogFromBefore();
    EXPECT_EQ(CachedVersions(), 1u);
}

} // namespace
} // namespace GameCore::test
