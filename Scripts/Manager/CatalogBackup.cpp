/*
 * Copies the cached catalog and its hash aside before an update, puts them back after an
 * unfinished one and drops the copies after a finished one. The file system is the only state
 * shared between runs: which of the marker and the two backups exist decides what Restore does.
 * Backup and Restore stop at their first failing step, because Delete throws and the later steps
 * rely on the earlier ones. Both replace files through CopyOver, and RemoveUnfinishedWrites sweeps
 * up what such a write can leave behind.
 */
#include "Scripts/Manager/CatalogBackup.h"

#include <exception>
#include <system_error>
#include <utility>

#include "Scripts/Common/BundleInfo.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/json/FileIo.h"

namespace GameCore {

namespace fs = std::filesystem;
using engine::Log;

namespace {

bool Exists(const fs::path& path)
{
    // With the error code overload a path that cannot be queried counts as absent instead of
    // throwing.
    std::error_code ignored;
    return !path.empty() && fs::exists(path, ignored);
}

// Copies through a temporary file and a rename: a copy cut short leaves the target as it was.
void CopyOver(const fs::path& from, const fs::path& to)
{
    engine::json::WriteFileAtomically(to, engine::json::ReadFile(from));
}

void Delete(const fs::path& path)
{
    std::error_code code;
    // Removing a file that is already gone sets no error, so only a real failure throws and ends
    // the caller's sequence before its next step.
    fs::remove(path, code);
    if (code) {
        throw engine::json::FileError(path, "delete", code);
    }
}

// A temporary file of an atomic write ("<name>.tmp-" and 12 hex digits) outlives a process killed
// while writing; nothing ever reads one.
bool IsTemporaryOf(const std::string& candidate, const std::string& target)
{
    const std::string prefix = target + ".tmp-";
    // For the target "a.json" the prefix "a.json.tmp-" has 11 characters, so only names of exactly
    // 23 can match. The temporary files of "a.json.bak" fail the prefix test here and are found
    // under their own target.
    if (candidate.size() != prefix.size() + 12 || candidate.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    return candidate.find_first_not_of("0123456789abcdef", prefix.size()) == std::string::npos;
}

fs::path WithSuffix(const fs::path& path, const char* suffix)
{
    // An empty path stays empty; with the suffix added it would name a file ".bak" in the working
    // directory.
    if (path.empty()) {
        return {};
    }
    fs::path out = path;
    out += suffix;
    return out;
}

} // namespace

CatalogBackup::CatalogBackup(fs::path catalog, fs::path catalogHash, fs::path locker)
    : _catalog(std::move(catalog)), _catalogHash(std::move(catalogHash)), _locker(std::move(locker))
{
}

CatalogBackup CatalogBackup::FromBundleInfo()
{
    return CatalogBackup(BundleInfo::catalogCache(), BundleInfo::catalogCacheHash(),
        fs::path(engine::Application::PersistentDataPath()) / "patch_locker");
}

fs::path CatalogBackup::CatalogBackupPath() const { return WithSuffix(_catalog, ".bak"); }
fs::path CatalogBackup::HashBackupPath() const { return WithSuffix(_catalogHash, ".bak"); }
bool CatalogBackup::HasLocker() const { return Exists(_locker); }

void CatalogBackup::RemoveUnfinishedWrites() const
{
    // All five are targets of atomic writes: the cached pair in Restore, the backups and the
    // marker in Backup.
    const fs::path targets[] {_catalog, _catalogHash, CatalogBackupPath(), HashBackupPath(), _locker};
    for (const fs::path& target : targets) {
        std::error_code code;
        if (target.empty() || !fs::is_directory(target.parent_path(), code)) {
            continue;
        }
        const std::string name = target.filename().string();
        for (const auto& entry : fs::directory_iterator(target.parent_path(), code)) {
            if (IsTemporaryOf(entry.path().filename().string(), name)) {
                Log::Info("[PATCH] Remove unfinished file: " + entry.path().string());
                // A failed removal is ignored, since the leftover is never read and a later sweep
                // meets it again.
                fs::remove(entry.path(), code);
            }
        }
    }
}

bool CatalogBackup::Backup() const
{
    Log::Info("[PATCH] Backup catalog");
    try {
        // A backup left by an earlier run that stopped before its marker was written is stale:
        // the marker below would vouch for it.
        if (Exists(_catalog)) {
            CopyOver(_catalog, CatalogBackupPath());
            Log::Info("[PATCH] backup catalog " + CatalogBackupPath().string());
            if (Exists(_catalogHash)) {
                CopyOver(_catalogHash, HashBackupPath());
                Log::Info("[PATCH] backup catalog hash " + HashBackupPath().string());
            } else if (Exists(HashBackupPath())) {
                // The present catalog has no hash, so an old hash backup must go, or Restore would
                // pair it with this catalog.
                Delete(HashBackupPath());
            }
        } else {
            // With no cached catalog both backups are removed, even if a cached hash exists, so
            // that Restore takes its deleting branch.
            if (Exists(CatalogBackupPath())) {
                Delete(CatalogBackupPath());
            }
            if (Exists(HashBackupPath())) {
                Delete(HashBackupPath());
            }
        }
        // The marker is written last and empty, as only its existence is tested. An exception in
        // any step above skips it and returns false.
        engine::json::WriteFileAtomically(_locker, {});
        Log::Info("[PATCH] Create patch locker");
        return true;
    } catch (const std::exception& error) {
        Log::Exception(error);
        return false;
    }
}

void CatalogBackup::Restore() const
{
    Log::Info("[PATCH] Restore catalog backup");
    RemoveUnfinishedWrites();
    if (!HasLocker()) {
        Log::Info("[PATCH] No patch locker, nothing to restore");
        return;
    }
    try {
        const fs::path catalogBackup = CatalogBackupPath();
        const fs::path hashBackup = HashBackupPath();
        if (Exists(catalogBackup)) {
            Log::Info("[PATCH] Restore catalog: " + catalogBackup.string());
            // The backups are copied, not moved, so a run killed here still has them and the
            // marker, and the next Restore repeats the same steps.
            CopyOver(catalogBackup, _catalog);
            if (Exists(hashBackup)) {
                Log::Info("[PATCH] Restore catalog: " + hashBackup.string());
                CopyOver(hashBackup, _catalogHash);
            } else if (Exists(_catalogHash)) {
                // The old catalog had no hash: a hash the update wrote would not match it.
                Delete(_catalogHash);
            }
            // The marker goes before the backups: with the marker, a missing catalog backup
            // would mean "nothing was cached" and a missing hash backup "no hash was cached",
            // and the next start would delete what was just restored.
            Delete(_locker);
            Log::Info("[PATCH] Delete patch locker");
            if (Exists(hashBackup)) {
                Delete(hashBackup);
            }
            Delete(catalogBackup);
            return;
        }
        // A marker without a catalog backup means nothing was cached before the update, so
        // whatever is cached now came with it or has no catalog to belong to. The marker goes
        // last, so an interrupted cleanup is repeated.
        if (Exists(_catalogHash)) {
            Log::Info("[PATCH] Clear cached catalog hash: " + _catalogHash.string());
            Delete(_catalogHash);
        }
        if (Exists(_catalog)) {
            Log::Info("[PATCH] Clear cached catalog: " + _catalog.string());
            Delete(_catalog);
        }
        Delete(_locker);
        Log::Info("[PATCH] Delete patch locker");
    } catch (const std::exception& error) {
        Log::Error("[PATCH] Failed to restore catalog backup; the next start tries again");
        Log::Exception(error);
    }
}

void CatalogBackup::Clear() const
{
    RemoveUnfinishedWrites();
    try {
        // The marker must go first: if the catalog backup went while the marker stayed, the next
        // Restore would delete the freshly updated catalog.
        if (HasLocker()) {
            Delete(_locker);
            Log::Info("[PATCH] Clear patch locker");
        }
        if (Exists(HashBackupPath())) {
            Delete(HashBackupPath());
            Log::Info("[PATCH] Clear catalog hash backup: " + HashBackupPath().string());
        }
        if (Exists(CatalogBackupPath())) {
            Delete(CatalogBackupPath());
            Log::Info("[PATCH] Clear catalog backup: " + CatalogBackupPath().string());
        }
    } catch (const std::exception& error) {
        Log::Exception(error);
    }
}

} // namespace GameCore
