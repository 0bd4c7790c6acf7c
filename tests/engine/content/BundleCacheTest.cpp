/*
 * Checks the bundle cache on disk against what it reports in memory. A cached bundle is a file
 * called name.hash in the cache folder, an index file lists name, hash and size, and unfinished
 * writes live in a .staging folder. The tests fill a folder by hand or through the cache, then
 * often open a second cache on the same folder to see what really reached the disk.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "engine/content/BundleCache.h"
#include "engine/content/ContentError.h"
#include "engine/json/FileIo.h"
#include "tests/support/TempDir.h"

namespace engine::content {
namespace {

namespace fs = std::filesystem;

// Repeats one character 32 times into a hash that is easy to tell apart. It must be a hex digit,
// since the parse result is dereferenced unchecked.
Hash128 H(char c) { return *Hash128::Parse(std::string(32, c)); }

// The unnamed stream closes at the end of its statement, so the bytes are written out before a
// cache opens the folder.
void Write(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(Hash128Test, ParsesAndPrintsThirtyTwoHexCharacters)
{
    const auto hash = Hash128::Parse("0123456789ABCDEFfedcba9876543210");
    ASSERT_TRUE(hash);
    EXPECT_EQ(hash->ToString(), "0123456789abcdeffedcba9876543210");
    // The first 16 digits form the high half.
    EXPECT_EQ(hash->high, 0x0123456789abcdefull);
    // Empty, too short, a last character that is no hex digit, and 33 characters.
    for (const char* bad : {"", "0123", "0123456789abcdeffedcba987654321g", "0123456789abcdeffedcba98765432100"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Hash128::Parse(bad));
    }
}

TEST(BundleCacheTest, StartUpTrustsNamesAndTheIndexWithoutReadingBundles)
{
    gctest::TempDir dir;
    const fs::path folder = dir / "bundles";
    // Bundle bytes that would fail any check: start-up must not look at them.
    Write(folder / ("art." + H('a').ToString()), "not even a bundle");
    // This file and the one before it are 5 and 17 bytes long, the same sizes the index below
    // gives them.
    Write(folder / ("art." + H('b').ToString()), "newer");
    const std::string adopted = "adopted: renamed in, index not written";
    Write(folder / ("ui." + H('c').ToString()), adopted);
    Write(folder / ".staging/art.aaaa.1.part", "half a download");
    Write(folder / "unrelated.txt", "not a cache file");
    // After the header line come tab-separated name, hash and size. The a version is listed before
    // b, which sets the expected order; the last line does not parse and must not cost the entries
    // before it.
    Write(folder / std::string(BundleCache::kIndexFileName),
        "gc-bundle-cache 1\nart\t" + H('a').ToString() + "\t17\nart\t" + H('b').ToString() + "\t5\ngone\t"
            + H('d').ToString() + "\t9\nbroken line\n");

    BundleCache cache(folder);
    ASSERT_TRUE(cache.Ready());
    const auto art = cache.GetCachedVersions("art");
    ASSERT_EQ(art.size(), 2u);
    EXPECT_EQ(art[0].hash, H('a')) << "oldest first, as indexed";
    EXPECT_EQ(art[0].size, 17);
    EXPECT_EQ(art[1].hash, H('b'));
    ASSERT_EQ(cache.GetCachedVersions("ui").size(), 1u);
    EXPECT_EQ(cache.GetCachedVersions("ui")[0].size, std::ssize(adopted)) << "an adopted file is sized from the disk";
    EXPECT_TRUE(cache.GetCachedVersions("gone").empty()) << "an index line without its file is dropped";
    EXPECT_FALSE(fs::exists(folder / ".staging")) << "unfinished downloads are deleted";
    EXPECT_TRUE(fs::exists(folder / "unrelated.txt"));

    cache.Flush();
    BundleCache reopened(folder);
    // Two versions of art and the adopted ui; the adopted one is now in the written index too.
    EXPECT_EQ(reopened.BundleCount(), 3u);
    EXPECT_EQ(reopened.GetCachedVersions("ui")[0].size, std::ssize(adopted));
}

TEST(BundleCacheTest, StoreRemoveAndCleanKeepTheIndexAndFilesInStep)
{
    gctest::TempDir dir;
    const fs::path folder = dir / "bundles";
    {
        BundleCache cache(folder);
        const fs::path file = cache.Store("art", H('a'), "bytes");
        EXPECT_EQ(engine::json::ReadFile(file), "bytes");
        cache.Store("art", H('b'), "more bytes");
        cache.Store("ui", H('c'), "ui");
        EXPECT_TRUE(cache.IsCached("art", H('a')));
        EXPECT_EQ(cache.CachedPath("ui", H('c')), folder / ("ui." + H('c').ToString()));
        EXPECT_FALSE(cache.CachedPath("ui", H('a')));

        EXPECT_TRUE(cache.Remove("art", H('a')));
        EXPECT_FALSE(cache.Remove("art", H('a')));
        EXPECT_FALSE(fs::exists(folder / ("art." + H('a').ToString())));
        // The predicate names what to keep. Version a of art is already gone, so only b is removed
        // and the count is 1.
        EXPECT_EQ(cache.RemoveUnless([](std::string_view name, const Hash128&) { return name == "ui"; }), 1u);
        EXPECT_EQ(cache.ClearBundle("ui"), 1u);
        cache.Store("art", H('e'), "kept");
    } // the destructor writes the index
    // Opened only after the block above has ended, because the index is written when the first
    // cache is destroyed.
    BundleCache reopened(folder);
    ASSERT_EQ(reopened.BundleCount(), 1u);
    EXPECT_EQ(reopened.GetCachedVersions("art")[0].size, 4);
}

TEST(BundleCacheTest, NamesThatAreNotPlainFileNamesAreRefused)
{
    gctest::TempDir dir;
    BundleCache cache(dir / "bundles");
    ASSERT_TRUE(cache.Ready());
    for (const char* name : {"../outside", "..", ".hidden", "a/b", "a\\b", "", "x..y", "/abs"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(BundleCache::IsValidBundleName(name));
        // A refused name throws when storing, but a lookup just answers that nothing is cached.
        EXPECT_THROW(cache.Store(name, H('a'), "x"), PathConfinementError);
        EXPECT_FALSE(cache.IsCached(name, H('a')));
    }
    EXPECT_TRUE(BundleCache::IsValidBundleName("remote_1-a.b"));
    EXPECT_FALSE(fs::exists(dir / "outside"));
    // Counts the entries beside the cache folder, which catches a stray file under whatever name.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1) << "only bundles/";
}

TEST(BundleCacheTest, AFailedWriteLeavesNoFileAndNoEntry)
{
    gctest::TempDir dir;
    const fs::path folder = dir / "bundles";
    BundleCache cache(folder);
    cache.Store("art", H('a'), "old");
    // Stands in for a full disk: it writes 4 of the 9 bytes and then throws, so there is a partial
    // file to tidy up.
    cache.SetFileWriter([](const fs::path& file, std::string_view bytes) {
        std::ofstream(file, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        throw engine::json::FileError(file, "write", std::error_code(ENOSPC, std::generic_category()));
    });
    try {
        cache.Store("art", H('b'), "new bytes");
        FAIL() << "the write failure must reach the caller";
    } catch (const engine::json::FileError& error) {
        EXPECT_NE(std::string(error.what()).find("No space left on device"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(cache.IsCached("art", H('b')));
    // The older version of the same bundle must survive the failed store.
    EXPECT_TRUE(cache.IsCached("art", H('a')));
    EXPECT_TRUE(fs::is_empty(folder / ".staging")) << "the half-written staging file is removed";
    cache.Flush();
    // Read back from disk after the flush, so the failed version is missing from the index as well
    // as from memory.
    EXPECT_EQ(BundleCache(folder).BundleCount(), 1u);
}

} // namespace
} // namespace engine::content
