/*
 * Checks that files are written whole or not at all, and that failures say which file they
 * concern. The FileIoTest cases work in a temporary folder of their own: they write with
 * WriteFileAtomically, read back with ReadFile, and list the folder to see that no temporary file
 * stays behind. The last test stands apart and compares paths as text in a table, without touching
 * the disk.
 */
#include "engine/json/FileIo.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace engine::json {
namespace {

namespace fs = std::filesystem;

class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer;
        // afterwards pattern holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "gc-fileio-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
    }
    void TearDown() override { fs::remove_all(_folder); }

    // Lists one level, hidden files included, so a leftover temporary file shows whatever its name
    // is. The set makes the comparison independent of directory order.
    std::set<std::string> Names(const fs::path& folder) const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    fs::path _folder;
};

TEST_F(FileIoTest, WriteThenReadKeepsEveryByte)
{
    // The explicit length is needed: without it the string would end at the zero byte after 'a'.
    const std::string bytes("a\0b\xff\n\r", 6);
    WriteFileAtomically(_folder / "data.bin", bytes);
    EXPECT_EQ(ReadFile(_folder / "data.bin"), bytes);
    WriteFileAtomically(_folder / "empty.bin", "");
    EXPECT_EQ(ReadFile(_folder / "empty.bin"), "");
}

TEST_F(FileIoTest, ReplacingLeavesOnlyTheTarget)
{
    const fs::path target = _folder / "save.txt";
    // Much longer than the later versions, so a write that failed to drop the old content would
    // leave a tail behind.
    WriteFileAtomically(target, std::string(200000, 'x'));
    for (int i = 0; i < 5; ++i) {
        WriteFileAtomically(target, "version " + std::to_string(i));
    }
    EXPECT_EQ(ReadFile(target), "version 4");
    EXPECT_EQ(Names(_folder), std::set<std::string> {"save.txt"});
}

TEST_F(FileIoTest, ReplacingKeepsPermissionBits)
{
    const fs::path target = _folder / "private.txt";
    WriteFileAtomically(target, "one");
    // Replacing by rename puts a new file in the target's place, so the old permission bits last
    // only if they are carried over.
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    WriteFileAtomically(target, "two");
    struct stat info { };
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask removes the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0600U);
}

TEST_F(FileIoTest, MissingFolderFailsAndCreatesNothing)
{
    try {
        WriteFileAtomically(_folder / "missing" / "x.txt", "data");
        FAIL() << "no error raised";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Code().value(), ENOENT);
        EXPECT_NE(std::string(error.what()).find("x.txt"), std::string::npos) << error.what();
    }
    // The missing parent folder must not be created either.
    EXPECT_TRUE(Names(_folder).empty());
}

// The rename fails after the temporary file was written: it must be removed and the target kept.
TEST_F(FileIoTest, FailedReplaceRemovesTheTemporaryFile)
{
    const fs::path target = _folder / "occupied";
    // A file cannot be renamed over a directory, which makes the last step of the write fail.
    fs::create_directory(target);
    WriteFileAtomically(target / "inside.txt", "kept");
    EXPECT_THROW(WriteFileAtomically(target, "new bytes"), FileError);
    EXPECT_EQ(Names(_folder), std::set<std::string> {"occupied"});
    EXPECT_EQ(ReadFile(target / "inside.txt"), "kept");
}

TEST_F(FileIoTest, ReadErrorsNameTheFile)
{
    try {
        ReadFile(_folder / "absent.sav");
        FAIL() << "no error raised";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Code().value(), ENOENT);
        EXPECT_EQ(error.Path(), _folder / "absent.sav");
        EXPECT_NE(std::string(error.what()).find("absent.sav"), std::string::npos);
    }
    // A directory exists and on POSIX systems can even be opened for reading, so the error may
    // come only from the read itself.
    EXPECT_THROW(ReadFile(_folder), FileError);
}

} // namespace
} // namespace engine::json

TEST(IsPathInsideTest, ComparesWholeComponents)
{
    struct Row {
        const char* candidate;
        const char* root;
        bool inside;
    };
    // "/a/bc/d.txt" begins with the characters "/a/b", but its second component is bc, so it is
    // outside. The root counts as inside itself, and a trailing slash on the root changes nothing.
    const Row rows[] = {
        {"/a/b/c.txt", "/a/b", true},
        {"/a/b/c.txt", "/a/b/", true},
        {"/a/b", "/a/b", true},
        {"/a/bc/d.txt", "/a/b", false},
        {"/a", "/a/b", false},
        {"/x/b/c.txt", "/a/b", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.candidate) + " in " + row.root);
        EXPECT_EQ(engine::json::IsPathInside(row.candidate, row.root), row.inside);
    }
}
