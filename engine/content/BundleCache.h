#pragma once
// The engine's bundle cache: remote bundles kept on disk exactly as they were fetched (plain or
// encrypted), one file per version, under ContentPaths::CacheFolder() + "/bundles".
//
//   bundles/<bundleName>.<hash>     a verified bundle file (the hash is its 128-bit content hash)
//   bundles/bundles.index           "gc-bundle-cache 1" then "<name>\t<hash>\t<size>" per line
//   bundles/.staging/               temporary files of downloads still running
//
// A file gets its final name only by a rename after its hash has been checked, so a crash or a
// dropped connection leaves at most a staging file, which the next start deletes. Start-up
// never reads a bundle: it lists the folder's names and reads the index (the sizes), adopting a
// verified file the index missed (a crash between the rename and the index write) and dropping
// index lines whose file is gone. Bundle files are not flushed to the disk one by one: a file
// damaged by a power cut fails its hash check when it is loaded (BundleVerifier), is dropped and
// fetched again.
//
// Bundle names come from catalogs, which come from a server: a name that is not a plain file
// name (letters, digits, '_', '-', '.', not starting with '.', no "..") is refused with a
// PathConfinementError before anything is read or written.
//
// An Engine service, opened on first use; main thread only.
//
//     BundleCache& cache = BundleCache::Current();
//     if (!cache.Ready()) { ... }                       // folder missing and not creatable
//     for (const CachedBundleVersion& version : cache.GetCachedVersions(options->BundleName()))
//         Log::Info("  Version: " + version.hash.ToString());
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/content/Hash128.h"

namespace engine {
class Engine;
}

namespace engine::content {

struct CachedBundleVersion {
    Hash128 hash;
    std::int64_t size = 0;
};

class BundleCache {
public:
    static constexpr std::string_view kFolderName = "bundles";
    static constexpr std::string_view kIndexFileName = "bundles.index";
    static constexpr std::string_view kStagingFolderName = ".staging";

    explicit BundleCache(Engine& engine);
    // Opens a cache in `folder` (tests and benchmarks; the engine's is under the cache folder).
    explicit BundleCache(std::filesystem::path folder);
    BundleCache(const BundleCache&) = delete;
    BundleCache& operator=(const BundleCache&) = delete;
    // Writes the index when it changed.
    ~BundleCache();

    static BundleCache& Current();

    // True once the folder is open and the index read; false (with the error logged once) when
    // the folder cannot be made or listed, in which case nothing counts as cached.
    bool Ready();
    const std::filesystem::path& Folder() const { return folder_; }

    // The cached versions of `bundleName`, oldest first; empty for an unknown or refused name.
    std::vector<CachedBundleVersion> GetCachedVersions(std::string_view bundleName);
    bool IsCached(std::string_view bundleName, const Hash128& hash);
    // The file of that version, when it is cached.
    std::optional<std::filesystem::path> CachedPath(std::string_view bundleName, const Hash128& hash);
    std::size_t BundleCount();

    // Writes `bytes` (already checked against `hash` by the caller) to a staging file and renames
    // it into place as that version; the index is written at the next Flush. Returns the cached
    // file. Throws PathConfinementError for a refused name and engine::json::FileError when the
    // bytes cannot be written (a full disk): the staging file is removed and the cache is as it
    // was.
    std::filesystem::path Store(std::string_view bundleName, const Hash128& hash, std::string_view bytes);

    // How Store writes a staging file; tests put a failing writer here to see a full disk.
    using FileWriter = std::function<void(const std::filesystem::path& file, std::string_view bytes)>;
    void SetFileWriter(FileWriter writer) { writer_ = std::move(writer); }
    const FileWriter& GetFileWriter() const { return writer_; }

    // Store in two halves, so the file work can run off the main thread: Place writes the staging
    // file and renames it into `folder` (any thread; touches no cache state), Record then files the
    // version (main thread). A placed file that is never recorded is adopted at the next start.
    static std::filesystem::path Place(const std::filesystem::path& folder, std::string_view bundleName,
        const Hash128& hash, std::string_view bytes, const FileWriter& writer);
    void Record(std::string_view bundleName, const Hash128& hash, std::int64_t size);

    // Deletes one version (a file that failed its check); true when it was cached. The index
    // follows at the next Flush (a start before it sees the file gone and drops the line).
    bool Remove(std::string_view bundleName, const Hash128& hash);
    // Deletes every version of `bundleName`; the number deleted.
    std::size_t ClearBundle(std::string_view bundleName);
    // Deletes every version for which `keep` is false and writes the index; the number deleted.
    std::size_t RemoveUnless(const std::function<bool(std::string_view bundleName, const Hash128& hash)>& keep);

    // Writes the index (atomically) when it changed since the last write.
    void Flush();

    static bool IsValidBundleName(std::string_view name);
    // "<bundleName>.<hash>"; throws PathConfinementError for a refused name.
    static std::string FileName(std::string_view bundleName, const Hash128& hash);

private:
    struct Entry {
        Hash128 hash;
        std::int64_t size = 0;
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view> {}(text); }
    };
    using EntryMap = std::unordered_map<std::string, std::vector<Entry>, NameHash, std::equal_to<>>;

    void Open();
    void ReadIndex(EntryMap& indexed) const;
    void DeleteFile(std::string_view bundleName, const Hash128& hash);

    std::filesystem::path folder_;
    bool opened_ = false;
    bool ready_ = false;
    bool dirty_ = false;
    EntryMap entries_;
    FileWriter writer_;
};

} // namespace engine::content
