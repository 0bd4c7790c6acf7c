// The launcher killed (SIGKILL) at each step of a real catalog update, and started again: the
// start-up's restore leaves catalog and hash both old or both new, the next run patches as usual,
// and nothing else is left behind.
#include "KillAtStep.h"
#include "PatchFlowFixture.h"

#include "Scripts/Manager/CatalogBackup.h"

namespace GameCore::test {
namespace {

class PatchCrashTest : public PatchFlowFixture {
protected:
    Json Groups(const char* source)
    {
        return Json::array({Group("base", false, Json::array({TextEntry("Assets/base/hello.txt", "hello.txt")})),
            Group("levels", true, Json::array({TextEntry("Assets/levels/one.bin", source)}))});
    }

    CatalogBackup Guard() const { return CatalogBackup(CachedCatalog(), CachedHash(), Locker()); }

    // The files under the persistent folder that belong to the catalog or its guard.
    std::set<std::string> CatalogFiles() const
    {
        std::set<std::string> out;
        for (const auto& entry : fs::recursive_directory_iterator(Persistent())) {
            const std::string name = entry.path().filename().string();
            if (name.find("catalog") != std::string::npos || name.find("patch_locker") != std::string::npos) {
                out.insert(fs::relative(entry.path(), Persistent()).string());
            }
        }
        return out;
    }
};

TEST_F(PatchCrashTest, AKillAtAnyStepOfTheCatalogUpdateLeavesBothOldOrBothNew)
{
    WriteText(Sources() / "hello.txt", "hello");
    RandomSource("v1.bin", 4096, 1);
    RandomSource("v2.bin", 4096, 2);
    // Over the prompt size, so a run can be cancelled at the prompt (a restore in the killed run).
    RandomSource("v3.bin", 1200 * 1024, 3);
    BuildPackage(Description(GameVersionJson("0"), Groups("v1.bin")));
    BuildServer(Description(GameVersionJson("1"), Groups("v2.bin")));
    Start();
    ASSERT_TRUE(RunUntilComplete());
    ASSERT_TRUE(Events().success);
    Stop();
    const std::optional<std::string> oldCatalog = ReadText(CachedCatalog());
    const std::optional<std::string> oldHash = ReadText(CachedHash());
    ASSERT_TRUE(oldCatalog && oldHash);
    const fs::path snapshot = Dir() / "snapshot";
    fs::copy(Persistent(), snapshot, fs::copy_options::recursive);

    BuildServer(Description(GameVersionJson("2"), Groups("v3.bin")));
    const std::optional<std::string> newHash = ReadText(Server() / kBuildTarget / "catalog_remote.hash");
    ASSERT_TRUE(newHash && newHash != oldHash);
    const std::set<std::string> guardedFiles {"content/catalog_remote.json", "content/catalog_remote.hash"};

    for (const bool cancel : {false, true}) {
        bool finished = false;
        int killed = 0;
        for (int killAt = 1; !finished && killAt < 80; ++killAt) {
            SCOPED_TRACE(std::string(cancel ? "cancelled at the prompt" : "download accepted")
                + ", killed before catalog change " + std::to_string(killAt));
            fs::remove_all(Persistent());
            fs::copy(snapshot, Persistent(), fs::copy_options::recursive);

            const gctest::StepOutcome outcome = gctest::RunKilledAt(
                killAt,
                [this, cancel] {
                    engine::Ref<PatchManager> manager = Start();
                    RunUntil([this] { return Events().promptedBytes.has_value(); });
                    if (cancel) {
                        manager->CancelDownload();
                    } else {
                        manager->StartDownload();
                    }
                    RunUntilComplete();
                },
                [](const std::string& path) {
                    return path.find("catalog_remote") != std::string::npos
                        || path.find("patch_locker") != std::string::npos;
                });
            ASSERT_NE(outcome, gctest::StepOutcome::Failed);
            finished = outcome == gctest::StepOutcome::Finished;
            killed += outcome == gctest::StepOutcome::Killed;

            // What the next start does before the content system reads the catalog.
            Guard().Restore();
            const std::optional<std::string> hash = ReadText(CachedHash());
            const std::optional<std::string> catalog = ReadText(CachedCatalog());
            const bool old = catalog == oldCatalog && hash == oldHash;
            const bool updated = hash == newHash && catalog && catalog != oldCatalog;
            EXPECT_TRUE(old || updated) << "hash " << hash.value_or("<none>");
            if (finished) {
                EXPECT_EQ(old, cancel);
            }

            // The next start patches as usual and leaves only the pair.
            Start(0, false, false);
            ASSERT_TRUE(RunUntilComplete());
            EXPECT_TRUE(Events().success) << Events().error.value_or("");
            Stop();
            EXPECT_EQ(ReadText(CachedHash()), newHash);
            EXPECT_EQ(CatalogFiles(), guardedFiles);
        }
        EXPECT_TRUE(finished);
        EXPECT_GE(killed, 4) << "backup copies, locker and the update's writes are each a kill point";
    }
}

} // namespace
} // namespace GameCore::test
