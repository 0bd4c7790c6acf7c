// The catalog guard on its own: what each start finds and leaves, failures that must stop the
// update, and a process killed at every step of an update and started again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "Scripts/Manager/CatalogBackup.h"
#include "engine/core/Log.h"
#include "engine/json/FileIo.h"
#include "tests/Scripts/Manager/KillAtStep.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"

namespace GameCore::test {
namespace {

namespace fs = std::filesystem;

// These tests drive the catalog guard against real files in a temporary folder and compare what is
// left on disk, and sometimes the log, with what an update needs to be recoverable. The guard
// copies the cached catalog and hash aside and then creates a locker file; a restore acts on those
// copies only if the locker is there, and clearing removes them. The first tests take these
// operations one at a time with states set up by hand. The last one runs whole updates in a child
// process, kills it at successive steps, and then performs the next start's restore and clear in
// the parent.
class CatalogBackupTest : public ::testing::Test {
protected:
    CatalogBackupTest() { engine::Log::SetEcho(false); }

    fs::path Content() const { return _dir / "content"; }
    CatalogBackup Guard() const
    {
        // Tests that wipe the content folder call this again to get it back. The locker lies
        // outside that folder, so wiping the folder leaves it in place and it has to be removed
        // separately.
        fs::create_directories(Content());
        return CatalogBackup(Content() / "catalog.json", Content() / "catalog.hash", _dir / "patch_locker");
    }
    static void Write(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    static std::optional<std::string> Read(const fs::path& path)
    {
        // A missing file gives nullopt and an empty one gives "". The locker is an empty file, so
        // the two must stay distinct.
        if (!fs::exists(path)) {
            return std::nullopt;
        }
        return engine::json::ReadFile(path);
    }
    // Every file under the test folder, relative to it.
    std::set<std::string> Files() const
    {
        std::set<std::string> out;
        for (const auto& entry : fs::recursive_directory_iterator(_dir.Path())) {
            // Folders are skipped, so an empty content folder does not show up in the compared
            // sets.
            if (entry.is_regular_file()) {
                out.insert(fs::relative(entry.path(), _dir.Path()).string());
            }
        }
        return out;
    }

    gctest::TempDir _dir {"gc_catalog_backup"};
    gctest::LogRecorder _log;
};

TEST_F(CatalogBackupTest, BackupCopiesBothFilesThenCreatesTheLocker)
{
    const CatalogBackup guard = Guard();
    Write(guard.Catalog(), "old catalog");
    Write(guard.CatalogHash(), "old hash");

    ASSERT_TRUE(guard.Backup());

    EXPECT_EQ(Read(guard.CatalogBackupPath()), "old catalog");
    EXPECT_EQ(Read(guard.HashBackupPath()), "old hash");
    EXPECT_EQ(Read(guard.Locker()), "");
    // The whole log is compared in order because the order is the guarantee: the locker comes
    // after both copies. A process that dies between the copies leaves no locker, and a partial
    // backup is then not restored.
    const std::vector<std::string> expected {"[PATCH] Backup catalog",
        "[PATCH] backup catalog " + guard.CatalogBackupPath().string(),
        "[PATCH] backup catalog hash " + guard.HashBackupPath().string(), "[PATCH] Create patch locker"};
    std::vector<std::string> logged;
    for (const auto& entry : _log.entries) {
        logged.push_back(entry.condition);
    }
    EXPECT_EQ(logged, expected);
}

TEST_F(CatalogBackupTest, WithoutACachedCatalogOnlyTheLockerIsCreatedAndStaleBackupsGo)
{
    const CatalogBackup guard = Guard();
    // Left by a run that stopped before its locker existed: the locker must not vouch for them.
    Write(guard.CatalogBackupPath(), "stale");
    Write(guard.HashBackupPath(), "stale");

    // Having nothing to copy still counts as a successful backup. A locker with no backups records
    // that nothing was cached before, so a restore deletes the new pair; stale copies left beside
    // it would be restored instead.
    ASSERT_TRUE(guard.Backup());

    EXPECT_EQ(Files(), (std::set<std::string> {"patch_locker"}));
}

TEST_F(CatalogBackupTest, ABackupThatCannotBeWrittenIsAFailedBackup)
{
    const CatalogBackup guard = Guard();
    Write(guard.Catalog(), "old catalog");
    // A folder where the backup file should go makes the copy fail.
    fs::create_directories(guard.CatalogBackupPath() / "blocked");

    // A false result tells the caller not to start the update. No locker is left either, so the
    // next start does not try to restore from a backup that was never completed.
    EXPECT_FALSE(guard.Backup());
    EXPECT_FALSE(guard.HasLocker());
    EXPECT_EQ(_log.Count(engine::LogType::Exception), 1);
}

// One row of the restore table. For the two backups nullopt means the file is not written
// beforehand; for the resulting pair it means the file must be absent.
struct RestoreCase {
    const char* name;
    bool locker;
    std::optional<std::string> catalogBackup;
    std::optional<std::string> hashBackup;
    // What the cached pair holds after the restore.
    std::optional<std::string> catalog;
    std::optional<std::string> hash;
};

TEST_F(CatalogBackupTest, RestoreTable)
{
    const std::vector<RestoreCase> cases {
        {"locker and both backups: both restored", true, "old catalog", "old hash", "old catalog", "old hash"},
        {"locker without a catalog backup: the cached pair goes", true, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt},
        {"locker with a catalog backup but no hash backup: the new hash goes", true, "old catalog", std::nullopt,
            "old catalog", std::nullopt},
        {"backups without a locker: nothing restored", false, "old catalog", "old hash", "new catalog", "new hash"},
    };
    for (const RestoreCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row starts from an empty content folder and no locker, so nothing carries over from
        // the row before.
        fs::remove_all(Content());
        fs::remove(_dir / "patch_locker");
        const CatalogBackup guard = Guard();
        // The cached pair holds the new contents in every row, as if the update had written both
        // files and then stopped before it was completed.
        Write(guard.Catalog(), "new catalog");
        Write(guard.CatalogHash(), "new hash");
        if (row.locker) {
            Write(guard.Locker(), "");
        }
        if (row.catalogBackup) {
            Write(guard.CatalogBackupPath(), *row.catalogBackup);
        }
        if (row.hashBackup) {
            Write(guard.HashBackupPath(), *row.hashBackup);
        }

        guard.Restore();

        EXPECT_EQ(Read(guard.Catalog()), row.catalog);
        EXPECT_EQ(Read(guard.CatalogHash()), row.hash);
        EXPECT_FALSE(guard.HasLocker());
        // A restore that acted also uses up its backups. In the row without a locker they are not
        // checked until after the clear, which has to remove them whether or not a locker existed.
        if (row.locker) {
            EXPECT_FALSE(fs::exists(guard.CatalogBackupPath()));
            EXPECT_FALSE(fs::exists(guard.HashBackupPath()));
        }
        guard.Clear();
        EXPECT_FALSE(fs::exists(guard.CatalogBackupPath()));
        EXPECT_FALSE(fs::exists(guard.HashBackupPath()));
    }
}

TEST_F(CatalogBackupTest, ARestoreThatFailsKeepsTheLockerForTheNextStart)
{
    const CatalogBackup guard = Guard();
    Write(guard.CatalogBackupPath(), "old catalog");
    Write(guard.Locker(), "");
    // The catalog path is a folder: the copy back cannot replace it.
    fs::create_directories(guard.Catalog() / "blocked");

    // The failure is logged as an exception and does not reach the caller. The locker and the
    // backup both survive, so a later start has all it needs to try the restore again.
    guard.Restore();

    EXPECT_TRUE(guard.HasLocker());
    EXPECT_EQ(Read(guard.CatalogBackupPath()), "old catalog");
    EXPECT_EQ(_log.Count(engine::LogType::Exception), 1);
}

// ----- a process killed at each step ----------------------------------------------------------

// One update as the patch flow runs it: the new catalog and hash are written one after the
// other, each atomically, as the content system does; `cancel` ends the update with a restore
// instead of its completion.
void RunUpdate(const CatalogBackup& guard, bool cancel)
{
    // The non-zero exit code is reported to the parent as Failed, which stops the test. Using
    // _exit skips destructors in the forked child, so its copy of the fixture does not delete the
    // temporary folder the parent is still using.
    if (!guard.Backup()) {
        ::_exit(2);
    }
    // Between these two writes the disk holds the new catalog with the old hash, or with none.
    // That mixed pair is the state the guard has to undo.
    engine::json::WriteFileAtomically(guard.Catalog(), "new catalog");
    engine::json::WriteFileAtomically(guard.CatalogHash(), "new hash");
    if (cancel) {
        guard.Restore();
    } else {
        guard.Clear();
    }
}

TEST_F(CatalogBackupTest, AKillAtAnyStepLeavesBothOldOrBothNew)
{
    struct Start {
        const char* name;
        bool cachedBefore;
        bool cancel;
    };
    const std::vector<Start> starts {
        {"update completes over a cached catalog", true, false},
        {"update is cancelled over a cached catalog", true, true},
        {"update completes with no catalog cached before", false, false},
        {"update is cancelled with no catalog cached before", false, true},
    };
    for (const Start& start : starts) {
        bool finished = false;
        // The kill point moves forward by one change per round until the update outruns it. If an
        // update made 12 changes, rounds 1 to 12 would be killed and round 13 would finish and end
        // the loop.
        for (int killAt = 1; !finished && killAt < 80; ++killAt) {
            SCOPED_TRACE(std::string(start.name) + ", killed at step " + std::to_string(killAt));
            fs::remove_all(_dir.Path() / "content");
            fs::remove(_dir / "patch_locker");
            const CatalogBackup guard = Guard();
            if (start.cachedBefore) {
                Write(guard.Catalog(), "old catalog");
                Write(guard.CatalogHash(), "old hash");
            }

            // The child gets its own copy of memory but shares the disk, so the parent's guard is
            // unchanged and can play the next start.
            const gctest::StepOutcome outcome = gctest::RunKilledAt(killAt, [&] { RunUpdate(guard, start.cancel); });
            ASSERT_NE(outcome, gctest::StepOutcome::Failed);
            finished = outcome == gctest::StepOutcome::Finished;

            // The next start restores an unfinished update; its completion clears the guard.
            guard.Restore();
            guard.Clear();

            const std::optional<std::string> catalog = Read(guard.Catalog());
            const std::optional<std::string> hash = Read(guard.CatalogHash());
            // With nothing cached before, the old state is that both files are missing. One file
            // present without the other matches neither state and fails.
            const bool old = start.cachedBefore ? catalog == "old catalog" && hash == "old hash" : !catalog && !hash;
            const bool updated = catalog == "new catalog" && hash == "new hash";
            EXPECT_TRUE(old || updated) << "catalog " << catalog.value_or("<none>") << ", hash "
                                        << hash.value_or("<none>");
            if (finished) {
                // A killed run may end in either state, depending on how far it got. A finished
                // run has just one right answer: new after completion, old after a cancel.
                EXPECT_EQ(updated, !start.cancel);
            }
            // The comparison covers the whole test folder, so a leftover locker, backup or
            // temporary file fails it too.
            std::set<std::string> expected;
            if (catalog) {
                expected = {"content/catalog.json", "content/catalog.hash"};
            }
            EXPECT_EQ(Files(), expected);
        }
        // Reaching the limit of 79 rounds without a finished run would mean the later steps were
        // never tried, so that fails the test as well.
        EXPECT_TRUE(finished) << start.name;
    }
}

} // namespace
} // namespace GameCore::test
