/*
 * Builds a small package folder on disk and reads it through the static PackagedFiles reader.
 * Initialize takes the folder from the current Engine's options and has to succeed before a read
 * is possible; the reader then holds on to that folder until Initialize is called again. Reads
 * take paths relative to the package, and three error types separate a reader that is not ready, a
 * file that is missing and a path that leads outside.
 */
#include "engine/sdk/PackagedFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine::sdk {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    // Opening a file for writing does not create its folders, so they are made first.
    fs::create_directories(path.parent_path());
    // Binary mode stops the platform from translating line ends, which the byte comparison depends
    // on.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A package folder with a file at its top, one in a sub-folder, and a secret beside the
// package that nothing may read through the reader.
class PackagedFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device seed;
        // Two random numbers in the name keep runs that share the temporary folder apart.
        _root = fs::temp_directory_path() / ("gc-sdk-test-" + std::to_string(seed()) + std::to_string(seed()));
        WriteBytes(Package() / "game_version.json", R"({"bundleVersion":"1.0"})");
        WriteBytes(Package() / "aa" / "settings.json", "{}");
        // The length is given because the data starts with a zero byte; without it the string
        // would end there and be empty.
        WriteBytes(Package() / "aa" / "Android" / "bundle.bin", std::string("\x00\x01\xff\r\n", 5));
        WriteBytes(_root / "secret.txt", "outside");
        fs::create_directories(_root / "persistent");
        EngineOptions options;
        options.streamingAssetsPath = Package();
        options.persistentDataPath = _root / "persistent";
        options.dataPath = _root;
        options.echoLog = false;
        _engine = std::make_unique<Engine>(options);
    }
    void TearDown() override
    {
        // The engine goes first, while the folders it was given still exist.
        _engine.reset();
        std::error_code ignored;
        // This overload reports failure through the error code instead of throwing, so a leftover
        // folder does not fail a test.
        fs::remove_all(_root, ignored);
    }

    fs::path Package() const { return _root / "package"; }

    fs::path _root;
    std::unique_ptr<Engine> _engine;
};

TEST_F(PackagedFilesTest, ReadsTextAndBytesByRelativePath)
{
    PackagedFiles::Initialize();
    EXPECT_TRUE(PackagedFiles::IsInitialized());
    EXPECT_EQ(PackagedFiles::ReadAllText("game_version.json"), R"({"bundleVersion":"1.0"})");
    EXPECT_EQ(PackagedFiles::ReadAllText("aa/settings.json"), "{}");
    EXPECT_EQ(PackagedFiles::ReadAllBytes("aa/Android/bundle.bin"),
        (std::vector<std::uint8_t> {0x00, 0x01, 0xff, '\r', '\n'}));
    // A detour that stays inside the package is still inside it.
    EXPECT_EQ(PackagedFiles::ReadAllText("aa/Android/../settings.json"), "{}");
    // A leading "./" and a doubled slash are accepted and lead to the same file.
    EXPECT_EQ(PackagedFiles::ReadAllText("./aa//settings.json"), "{}");
}

TEST_F(PackagedFilesTest, EmptyFileReadsAsEmpty)
{
    WriteBytes(Package() / "empty.txt", "");
    PackagedFiles::Initialize();
    // An existing file without content gives an empty result, not the error for a missing file.
    EXPECT_EQ(PackagedFiles::ReadAllText("empty.txt"), "");
    EXPECT_TRUE(PackagedFiles::ReadAllBytes("empty.txt").empty());
}

TEST_F(PackagedFilesTest, ReadBeforeInitializeRaises)
{
    EXPECT_FALSE(PackagedFiles::IsInitialized());
    try {
        PackagedFiles::ReadAllText("game_version.json");
        FAIL() << "read before Initialize succeeded";
    } catch (const PackagedFilesNotInitializedError& error) {
        // The message quotes the requested path, so the caller that read too early can be found.
        EXPECT_THAT(error.what(), HasSubstr("\"game_version.json\""));
        EXPECT_THAT(error.what(), HasSubstr("before the reader was initialised"));
    }
    EXPECT_THROW(PackagedFiles::ReadAllBytes("game_version.json"), PackagedFilesNotInitializedError);
}

TEST_F(PackagedFilesTest, MissingPackageFolderFailsInitialize)
{
    fs::remove_all(Package());
    EXPECT_THROW(PackagedFiles::Initialize(), PackagedFilesNotInitializedError);
    // A failed Initialize leaves the reader unready, so the read below gets the same error type as
    // one made before Initialize.
    EXPECT_FALSE(PackagedFiles::IsInitialized());
    EXPECT_THROW(PackagedFiles::ReadAllText("game_version.json"), PackagedFilesNotInitializedError);
}

TEST_F(PackagedFilesTest, MissingFileNamesThePath)
{
    PackagedFiles::Initialize();
    struct Row {
        const char* path;
    };
    // "aa" exists but is a folder, and reading it counts as a missing file.
    const Row rows[] = {{"bundle_list.json"}, {"aa/missing/settings.json"}, {"aa"}, {""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        try {
            PackagedFiles::ReadAllText(row.path);
            FAIL() << "read of a missing file succeeded";
        } catch (const PackagedFileNotFoundError& error) {
            // With an empty path there is no name to look for in the message, so that row checks
            // the error type alone.
            if (*row.path != '\0') {
                EXPECT_THAT(error.what(), HasSubstr(std::string("\"") + row.path + "\""));
            }
        }
    }
}

TEST_F(PackagedFilesTest, PathsLeavingThePackageAreRefused)
{
    // Two of the links lead out of the package, to a file and to a folder, and the third points
    // back inside it. A reader that looked only at the text of the path could not tell them apart.
    fs::create_symlink(_root / "secret.txt", Package() / "link_out.txt");
    fs::create_directory_symlink(_root, Package() / "dir_out");
    fs::create_symlink(Package() / "aa" / "settings.json", Package() / "link_in.json");
    PackagedFiles::Initialize();

    struct Row {
        const char* name;
        std::string path;
    };
    // A missing file beyond the package gives the outside error, not the missing-file one, so a
    // caller learns nothing about what exists there. An absolute path is refused even when it
    // names a file in the package.
    const Row rows[] = {
        {"parent folder", "../secret.txt"},
        {"climbs out from a sub-folder", "aa/../../secret.txt"},
        {"parent of a missing file", "../nothing-there.txt"},
        {"absolute path", (_root / "secret.txt").string()},
        {"absolute path into the package", (Package() / "game_version.json").string()},
        {"file link pointing outside", "link_out.txt"},
        {"folder link pointing outside", "dir_out/secret.txt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both read methods are tried on each row, so neither can skip the location check
        // unnoticed.
        EXPECT_THROW(PackagedFiles::ReadAllText(row.path), PackagedPathOutsideError);
        EXPECT_THROW(PackagedFiles::ReadAllBytes(row.path), PackagedPathOutsideError);
    }
    // A link that stays inside the package is fine.
    EXPECT_EQ(PackagedFiles::ReadAllText("link_in.json"), "{}");
}

TEST_F(PackagedFilesTest, InitializeFollowsTheApplicationFolder)
{
    PackagedFiles::Initialize();
    // The first package folder stays on disk, so a reader still pointing at it can go on reading.
    _engine.reset();
    const fs::path other = _root / "other-package";
    WriteBytes(other / "game_version.json", "other");
    EngineOptions options;
    options.streamingAssetsPath = other;
    options.persistentDataPath = _root / "persistent";
    options.dataPath = _root;
    options.echoLog = false;
    _engine = std::make_unique<Engine>(options);
    // Building a new Engine does not move the reader: it still returns the first package's text
    // until Initialize runs again.
    EXPECT_EQ(PackagedFiles::ReadAllText("game_version.json"), R"({"bundleVersion":"1.0"})");
    PackagedFiles::Initialize();
    EXPECT_EQ(PackagedFiles::ReadAllText("game_version.json"), "other");
}

} // namespace
} // namespace engine::sdk
