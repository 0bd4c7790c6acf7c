#pragma once
// The crash-safe guard around a catalog update: copies of the cached catalog and its hash
// (".bak" beside each) and the marker file "patch_locker" that says an update is unfinished.
// The backups are trusted only while the marker exists, so every step is ordered such that a
// process killed at any point leaves either a marker with complete backups, or no marker: the
// next start then restores the old pair, or keeps what is there.
//
// Backup: copy catalog, copy hash, then create the marker. Restore: copy both backups back,
// delete the marker, then the backups. The marker goes first of the deletions because, while it
// exists, a missing catalog backup means "there was no cached catalog before the update" (the
// next restore deletes the cached catalog and hash) and a missing hash backup "there was no
// cached hash". Backups left without a marker are never used and Clear removes them. Every copy
// is written to a temporary file and renamed, so no step leaves half a file behind; the
// temporary file of a write that was cut short is removed by the next Restore or Clear.
//
// Paths come from BundleInfo; an empty catalog path means the settings name no cached catalog
// (nothing is copied or restored, the marker still guards the update). Main thread only.
#include <filesystem>
#include <string>

namespace GameCore {

class CatalogBackup {
public:
    CatalogBackup(std::filesystem::path catalog, std::filesystem::path catalogHash, std::filesystem::path locker);

    // The paths of the patch flow: BundleInfo's cached catalog and hash, and "patch_locker" in the
    // persistent-data folder.
    static CatalogBackup FromBundleInfo();

    // True once both copies (when there is something to copy) and the marker are in place; false,
    // with the failure logged, when any of them could not be written: the update must not go on
    // unprotected.
    bool Backup() const;

    // Undoes an unfinished update (a marker is present): puts the backups back, or, when no
    // catalog was backed up, deletes the cached catalog and hash. A failing step is logged and
    // leaves the marker, so the next start tries again.
    void Restore() const;

    // Forgets a finished update: deletes the marker, then the backups.
    void Clear() const;

    bool HasLocker() const;

    // Deletes what a process killed in the middle of an atomic write of one of the guarded files
    // left behind. Restore and Clear start with it.
    void RemoveUnfinishedWrites() const;

    const std::filesystem::path& Catalog() const { return _catalog; }
    const std::filesystem::path& CatalogHash() const { return _catalogHash; }
    std::filesystem::path CatalogBackupPath() const;
    std::filesystem::path HashBackupPath() const;
    const std::filesystem::path& Locker() const { return _locker; }

private:
    std::filesystem::path _catalog;
    std::filesystem::path _catalogHash;
    std::filesystem::path _locker;
};

} // namespace GameCore
