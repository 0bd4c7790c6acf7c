/*
 * Keeps a map from bundle name to cached versions, where the files on disk decide what exists and
 * the index supplies sizes and order. Queries and edits call Open first, which fills entries_
 * once. Edits change entries_ and set dirty_; Flush writes the index back, at the latest in the
 * destructor. Store joins two halves: Place works on the disk alone, then Record updates the map.
 * No lock guards the map or the flags, so apart from Place and the static name helpers everything
 * belongs on one thread.
 */
#include "engine/content/BundleCache.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <system_error>

#include "engine/content/ContentError.h"
#include "engine/content/ContentPaths.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/json/FileIo.h"

namespace engine::content {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kIndexHeader = "gc-bundle-cache 1";
constexpr std::size_t kMaxNameLength = 200;

// FileName calls this before it joins name and hash, so the paths built from it in Place,
// CachedPath and DeleteFile stay directly inside the cache folder.
void RequireValidName(std::string_view bundleName)
{
    if (!BundleCache::IsValidBundleName(bundleName)) {
        throw PathConfinementError("Refused bundle name \"" + std::string(bundleName)
            + "\": a cached bundle needs a plain file name (letters, digits, '_', '-', '.')");
    }
}

// "<name>.<hash>" -> name and hash; nullopt for any other file.
std::optional<std::pair<std::string, Hash128>> SplitFileName(std::string_view file)
{
    // Splits at the last dot because names may hold dots themselves: "ui.main.<hash>" gives the
    // name "ui.main".
    const auto dot = file.rfind('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view name = file.substr(0, dot);
    const auto hash = Hash128::Parse(file.substr(dot + 1));
    if (!hash || !BundleCache::IsValidBundleName(name)) {
        return std::nullopt;
    }
    return std::make_pair(std::string(name), *hash);
}

} // namespace

BundleCache::BundleCache(Engine& /*engine*/) : folder_(fs::path(ContentPaths::CacheFolder()) / kFolderName) { }

BundleCache::BundleCache(fs::path folder) : folder_(std::move(folder)) { }

BundleCache::~BundleCache()
{
    // Flush can throw, and an exception leaving a destructor would end the program. A lost index
    // costs little, as the next Open rebuilds the entries from the file names.
    try {
        Flush();
    } catch (const std::exception& error) {
        Log::Warning(std::string("The bundle cache index was not written: ") + error.what());
    }
}

BundleCache& BundleCache::Current() { return Engine::Current().Service<BundleCache>(); }

// The allowed set has no path separator, and the dot rules shut out hidden names and parent steps:
// "ui.main" passes, while ".staging", "a..b" and "a/b" fail. Plain range checks keep the answer
// independent of the locale.
bool BundleCache::IsValidBundleName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxNameLength || name.front() == '.'
        || name.find("..") != std::string_view::npos) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
            || c == '.';
    });
}

std::string BundleCache::FileName(std::string_view bundleName, const Hash128& hash)
{
    RequireValidName(bundleName);
    return std::string(bundleName) + "." + hash.ToString();
}

bool BundleCache::Ready()
{
    Open();
    return ready_;
}

void BundleCache::Open()
{
    if (opened_) {
        return;
    }
    // Set before the work, so a failed opening is tried and logged once, not on every call. ready_
    // stays false in that case.
    opened_ = true;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) {
        Log::Error("The bundle cache folder " + folder_.generic_string() + " cannot be made: " + ec.message());
        return;
    }
    // Downloads a previous run left unfinished.
    fs::remove_all(folder_ / kStagingFolderName, ec);

    EntryMap indexed;
    ReadIndex(indexed);
    EntryMap found;
    bool adopted = false;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const auto split = SplitFileName(it->path().filename().string());
        if (!split) {
            continue;
        }
        const auto& [name, hash] = *split;
        // A size of -1 means not found in the index. It is replaced below by the indexed size or
        // by the size of the file itself.
        Entry entry {hash, -1};
        if (const auto known = indexed.find(name); known != indexed.end()) {
            for (const Entry& candidate : known->second) {
                if (candidate.hash == hash) {
                    entry.size = candidate.size;
                }
            }
        }
        if (entry.size < 0) {
            // Renamed into place after its check, but the index was not written before a stop.
            std::error_code sizeError;
            const auto size = it->file_size(sizeError);
            // An unreadable size is recorded as 0 and the version is still kept.
            entry.size = sizeError ? 0 : static_cast<std::int64_t>(size);
            adopted = true;
        }
        found[name].push_back(entry);
    }
    // Set when the listing could not start or broke off. Returning here leaves entries_ empty and
    // ready_ false, so Flush cannot replace a good index with a partial one.
    if (ec) {
        Log::Error("The bundle cache folder " + folder_.generic_string() + " cannot be listed: " + ec.message());
        return;
    }
    std::size_t indexedCount = 0;
    for (const auto& [name, versions] : indexed) {
        indexedCount += versions.size();
    }
    std::size_t foundCount = 0;
    for (auto& [name, versions] : found) {
        foundCount += versions.size();
        // Oldest first, as the index listed them; adopted files go last.
        if (const auto known = indexed.find(name); known != indexed.end()) {
            const auto& order = known->second;
            std::stable_sort(versions.begin(), versions.end(), [&](const Entry& a, const Entry& b) {
                // The rank is the position in the index, or the index's length for an adopted
                // file. With A, B indexed and B, C, A found, the ranks are 1, 2, 0, which gives A,
                // B, C.
                const auto rank = [&](const Entry& e) {
                    const auto at = std::find_if(
                        order.begin(), order.end(), [&](const Entry& o) { return o.hash == e.hash; });
                    return static_cast<std::size_t>(at - order.begin());
                };
                return rank(a) < rank(b);
            });
        }
    }
    entries_ = std::move(found);
    // The counts differ when an indexed file is gone. The flag is needed too: with three lines
    // indexed, one file gone and one adopted, both counts are 3 although the index is out of date.
    dirty_ = adopted || foundCount != indexedCount;
    ready_ = true;
}

// Fills `indexed` from the index file, keeping line order, which Open uses as age order. A
// missing, unreadable or unknown index leaves the map empty, so Open treats the bundle files it
// finds as adopted. A malformed line is skipped without losing the rest.
void BundleCache::ReadIndex(EntryMap& indexed) const
{
    const fs::path indexPath = folder_ / kIndexFileName;
    std::error_code ec;
    if (!fs::exists(indexPath, ec)) {
        return;
    }
    std::string text;
    try {
        text = engine::json::ReadFile(indexPath);
    } catch (const std::exception& error) {
        Log::Warning(std::string("The bundle cache index is not used: ") + error.what());
        return;
    }
    std::string_view rest = text;
    const auto lineEnd = rest.find('\n');
    if (rest.substr(0, lineEnd) != kIndexHeader) {
        Log::Warning("The bundle cache index " + indexPath.generic_string() + " has an unknown format; it is rebuilt");
        return;
    }
    // Without a line break the header is the whole text, so nothing is left to parse.
    rest.remove_prefix(lineEnd == std::string_view::npos ? rest.size() : lineEnd + 1);
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        const auto tab1 = line.find('\t');
        // A missing first tab carries over as npos, so one test covers both tabs. In
        // "ui\t<hash>\t1024" tab1 is 2, and the hash starts at 3.
        const auto tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) {
            continue;
        }
        const std::string_view name = line.substr(0, tab1);
        const auto hash = Hash128::Parse(line.substr(tab1 + 1, tab2 - tab1 - 1));
        const std::string_view sizeText = line.substr(tab2 + 1);
        std::int64_t size = 0;
        const auto parsed = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
        // Negative sizes must stay out, because Open reads a size below zero as not indexed.
        if (!hash || parsed.ec != std::errc() || size < 0 || !IsValidBundleName(name)) {
            continue;
        }
        indexed[std::string(name)].push_back({*hash, size});
    }
}

std::vector<CachedBundleVersion> BundleCache::GetCachedVersions(std::string_view bundleName)
{
    std::vector<CachedBundleVersion> out;
    Open();
    if (const auto it = entries_.find(bundleName); it != entries_.end()) {
        for (const Entry& entry : it->second) {
            out.push_back({entry.hash, entry.size});
        }
    }
    return out;
}

bool BundleCache::IsCached(std::string_view bundleName, const Hash128& hash)
{
    Open();
    const auto it = entries_.find(bundleName);
    if (it == entries_.end()) {
        return false;
    }
    return std::any_of(it->second.begin(), it->second.end(), [&](const Entry& e) { return e.hash == hash; });
}

std::optional<fs::path> BundleCache::CachedPath(std::string_view bundleName, const Hash128& hash)
{
    // The lookup comes first, so a name that is not cached gives nullopt before FileName could
    // throw. The answer comes from the map; the disk is not checked again.
    if (!IsCached(bundleName, hash)) {
        return std::nullopt;
    }
    return folder_ / FileName(bundleName, hash);
}

std::size_t BundleCache::BundleCount()
{
    Open();
    std::size_t count = 0;
    for (const auto& [name, versions] : entries_) {
        count += versions.size();
    }
    return count;
}

namespace {

// Writes all the bytes or throws, leaving the removal of a partial file to Place. Output is
// buffered, so a full disk may show only when fclose writes the remainder; both results therefore
// count.
void WriteStagingFile(const fs::path& file, std::string_view bytes)
{
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        throw engine::json::FileError(file, "create", std::error_code(errno, std::generic_category()));
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Saved at once, because fclose may overwrite errno.
    const int writeErrno = errno;
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        throw engine::json::FileError(
            file, "write", std::error_code(written ? errno : writeErrno, std::generic_category()));
    }
}

} // namespace

fs::path BundleCache::Store(std::string_view bundleName, const Hash128& hash, std::string_view bytes)
{
    // Called only for its check: a refused name throws before the folder is opened.
    FileName(bundleName, hash);
    Open();
    if (!ready_) {
        throw ContentError("The bundle cache in " + folder_.generic_string() + " is not usable");
    }
    const fs::path target = Place(folder_, bundleName, hash, bytes, writer_);
    // Reached only when Place succeeded, so a failed write leaves the map unchanged.
    Record(bundleName, hash, static_cast<std::int64_t>(bytes.size()));
    return target;
}

fs::path BundleCache::Place(const fs::path& folder, std::string_view bundleName, const Hash128& hash,
    std::string_view bytes, const FileWriter& writer)
{
    // Shared by all threads. With the process id it gives each call its own staging name, so two
    // downloads of the same version never write to one file.
    static std::atomic<std::uint64_t> stagingCounter {0};
    const std::string name = FileName(bundleName, hash);
    const fs::path stagingFolder = folder / kStagingFolderName;
    std::error_code ec;
    fs::create_directories(stagingFolder, ec);
    if (ec) {
        throw engine::json::FileError(stagingFolder, "create the staging folder", ec);
    }
    const fs::path staging = stagingFolder
        / (name + "." + std::to_string(::getpid()) + "-" + std::to_string(++stagingCounter) + ".part");
    const fs::path target = folder / name;
    try {
        if (writer) {
            writer(staging, bytes);
        } else {
            WriteStagingFile(staging, bytes);
        }
        // The staging folder lies inside the cache folder, so this is normally a move within one
        // file system: the final name appears in one step, with the whole file behind it.
        fs::rename(staging, target, ec);
        if (ec) {
            throw engine::json::FileError(target, "move the downloaded bundle into the cache", ec);
        }
    } catch (...) {
        // A separate error code, so a failed cleanup does not hide the exception being rethrown.
        std::error_code ignored;
        fs::remove(staging, ignored);
        throw;
    }
    return target;
}

void BundleCache::Record(std::string_view bundleName, const Hash128& hash, std::int64_t size)
{
    // Open must come first, since it replaces entries_ as a whole and would drop a version
    // recorded earlier.
    Open();
    auto& versions = entries_[std::string(bundleName)];
    // Storing a version again moves it to the newest place without a duplicate: A, B becomes B, A
    // after recording A.
    std::erase_if(versions, [&](const Entry& e) { return e.hash == hash; });
    versions.push_back({hash, size});
    dirty_ = true;
}

void BundleCache::DeleteFile(std::string_view bundleName, const Hash128& hash)
{
    // A failed deletion is logged and not thrown, so callers go on to drop their entry. A file
    // that is already gone is no error.
    std::error_code ec;
    fs::remove(folder_ / FileName(bundleName, hash), ec);
    if (ec) {
        Log::Warning("A cached bundle could not be deleted: " + (folder_ / FileName(bundleName, hash)).generic_string()
            + ": " + ec.message());
    }
}

bool BundleCache::Remove(std::string_view bundleName, const Hash128& hash)
{
    Open();
    const auto it = entries_.find(bundleName);
    if (it == entries_.end()) {
        return false;
    }
    const auto removed
        = std::erase_if(it->second, [&](const Entry& e) { return e.hash == hash; });
    if (removed == 0) {
        return false;
    }
    DeleteFile(bundleName, hash);
    // Names without versions are not kept in the map.
    if (it->second.empty()) {
        entries_.erase(it);
    }
    dirty_ = true;
    return true;
}

std::size_t BundleCache::ClearBundle(std::string_view bundleName)
{
    Open();
    const auto it = entries_.find(bundleName);
    if (it == entries_.end()) {
        return 0;
    }
    const std::size_t count = it->second.size();
    for (const Entry& entry : it->second) {
        DeleteFile(bundleName, entry.hash);
    }
    entries_.erase(it);
    dirty_ = true;
    return count;
}

std::size_t BundleCache::RemoveUnless(const std::function<bool(std::string_view, const Hash128&)>& keep)
{
    Open();
    std::size_t count = 0;
    for (auto it = entries_.begin(); it != entries_.end();) {
        auto& versions = it->second;
        for (auto v = versions.begin(); v != versions.end();) {
            if (keep(it->first, v->hash)) {
                ++v;
                continue;
            }
            // Deleted before the erase, which would invalidate v and the hash it points to.
            DeleteFile(it->first, v->hash);
            v = versions.erase(v);
            ++count;
        }
        it = versions.empty() ? entries_.erase(it) : std::next(it);
    }
    if (count > 0) {
        dirty_ = true;
        Flush();
    }
    return count;
}

void BundleCache::Flush()
{
    // When opening failed there is no listing to trust, so the index on disk is left alone.
    if (!dirty_ || !ready_) {
        return;
    }
    std::string text(kIndexHeader);
    text += '\n';
    // Names come in no fixed order, but the versions of one name are written oldest first, which
    // is how the next Open recovers their age.
    for (const auto& [name, versions] : entries_) {
        for (const Entry& entry : versions) {
            text += name;
            text += '\t';
            text += entry.hash.ToString();
            text += '\t';
            text += std::to_string(entry.size);
            text += '\n';
        }
    }
    engine::json::WriteFileAtomically(folder_ / kIndexFileName, text);
    // Cleared only after the write returned; if it throws, the next Flush tries again.
    dirty_ = false;
}

} // namespace engine::content
