/*
 * Checks that SaveFileConfigs::Init picks the save folder, encryption and compression for the
 * running platform and writes them into the save library's shared defaults. Each test that calls
 * Init first starts an engine with the wanted platform and paths, then reads the result back
 * through the static accessors and Settings::Default. The parameterised test covers the platforms
 * one by one; the others cover the state before Init, a repeated Init and two kinds of failure.
 * What Init stores is static and outlives the engine, which is why the order of calls within a
 * test matters.
 */
#include "ScriptsGameCore/Common/SaveFileConfigs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "ScriptsGameCore/Common/ConfigError.h"
#include "engine/core/Engine.h"
#include "engine/savefile/Settings.h"
#include "tests/ScriptsGameCore/Common/TestSupport.h"

namespace GameCore {
namespace {

namespace fs = std::filesystem;
using engine::RuntimePlatform;
using engine::savefile::CompressionType;
using engine::savefile::EncryptionType;

// The engine folder that the save path starts from: the editors use the data path, the players the
// persistent path.
enum class Base { Data, Persistent };

struct PlatformRow {
    const char* name;
    RuntimePlatform platform;
    // Relative to base; an empty string means that saves lie directly in the base folder.
    const char* parentFolder;
    Base base;
    EncryptionType encryption;
    bool withPassword;
    CompressionType compression;
};

// GoogleTest finds this overload by argument lookup and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const PlatformRow& row, std::ostream* out) { *out << row.name; }

// The set-up is once per process; every case here is its own process, so each one sees the
// first Init of its process.
class SaveFileConfigsTest : public ::testing::Test {
protected:
    // The settings are installed before the engine starts. Only the data folder is created here;
    // the persistent path is left alone, because one test passes a path that is a file.
    void StartEngine(RuntimePlatform platform, const fs::path& persistent)
    {
        _settings.Install();
        fs::create_directories(_dir / "app" / "Data");
        engine::EngineOptions options;
        options.persistentDataPath = persistent;
        options.streamingAssetsPath = _dir / "app" / "Data" / "StreamingAssets";
        options.dataPath = _dir / "app" / "Data";
        options.platform = platform;
        options.echoLog = false;
        _engine = std::make_unique<engine::Engine>(options);
    }

    // Defaults from somewhere else, so every field Init should set is seen to be set.
    static void SpoilDefaults()
    {
        // The rows without encryption depend on these values: Init has to bring the type, password
        // and compression back to none or empty, not just leave them untouched.
        auto& defaults = engine::savefile::Settings::Default();
        defaults.baseDirectory = "/nowhere";
        defaults.encryptionType = EncryptionType::Aes;
        defaults.encryptionPassword = "left over";
        defaults.compressionType = CompressionType::Gzip;
    }

    fs::path DataPath() const { return _dir / "app" / "Data"; }
    fs::path PersistentPath() const { return _dir / "persistent"; }

    test::TempDir _dir;
    // Built from _dir, so it must be declared after it. The engine comes last and is therefore
    // destroyed first, while the folder and settings still exist.
    test::TestSettings _settings {_dir};
    std::unique_ptr<engine::Engine> _engine;
};

class SaveFileConfigsPlatformTest : public SaveFileConfigsTest, public ::testing::WithParamInterface<PlatformRow> { };

TEST_P(SaveFileConfigsPlatformTest, SetsTheLibraryDefaultsForThePlatform)
{
    const PlatformRow& row = GetParam();
    StartEngine(row.platform, PersistentPath());
    SpoilDefaults();
    test::LogRecorder log;

    SaveFileConfigs::Init();

    const fs::path base = row.base == Base::Data ? DataPath() : PersistentPath();
    const std::string baseText = base.string();
    const std::string parent = row.parentFolder;
    // Joined as plain text because the expected path is not normalised: in an editor it ends in
    // "app/Data/../saves", which is the folder app/saves next to Data.
    const std::string fullPath = parent.empty() ? baseText : baseText + "/" + parent;
    EXPECT_EQ(SaveFileConfigs::ParentFolder(), parent);
    ASSERT_TRUE(SaveFileConfigs::ParentFolderFullPath().has_value());
    EXPECT_EQ(*SaveFileConfigs::ParentFolderFullPath(), fullPath);
    EXPECT_EQ(SaveFileConfigs::GetRelativePath("Exceptions.sav"),
        parent.empty() ? std::string("Exceptions.sav") : parent + "/Exceptions.sav");

    const auto& defaults = engine::savefile::Settings::Default();
    EXPECT_EQ(defaults.location, engine::savefile::Location::File);
    // The base directory leaves out the parent folder, since GetRelativePath already puts it in
    // front of the file name. Having it in both places would nest saves/saves.
    EXPECT_EQ(defaults.baseDirectory, base);
    EXPECT_EQ(defaults.encryptionType, row.encryption);
    EXPECT_EQ(defaults.encryptionPassword, row.withPassword ? "test-save-password-24chr" : "");
    EXPECT_EQ(defaults.compressionType, row.compression);

    // A path through "../" resolves only if Data itself exists, which StartEngine takes care of.
    EXPECT_TRUE(fs::is_directory(fullPath));
    const auto infos = log.OfType(engine::LogType::Log);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(
        infos[0].condition, "SaveFileConfigs.Init, parentFolder=" + parent + ", parentFolderFullPath=" + fullPath);
    // Entries of every log type are searched, so the password may not appear in a warning or an
    // error either.
    for (const auto& entry : log.entries) {
        EXPECT_EQ(entry.condition.find("test-save-password-24chr"), std::string::npos) << entry.condition;
    }
}

// The Windows and OSX players get a subfolder, AES and Gzip, while the Linux player is set up like
// the phones. The last argument turns the row name into part of the test name, so names must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Platforms, SaveFileConfigsPlatformTest,
    ::testing::Values(PlatformRow {"Android", RuntimePlatform::Android, "", Base::Persistent, EncryptionType::None,
                          false, CompressionType::None},
        PlatformRow {"IPhonePlayer", RuntimePlatform::IPhonePlayer, "", Base::Persistent, EncryptionType::None, false,
            CompressionType::None},
        PlatformRow {"LinuxPlayer", RuntimePlatform::LinuxPlayer, "", Base::Persistent, EncryptionType::None, false,
            CompressionType::None},
        PlatformRow {"WindowsPlayer", RuntimePlatform::WindowsPlayer, "saves", Base::Persistent, EncryptionType::Aes,
            true, CompressionType::Gzip},
        PlatformRow {"OSXPlayer", RuntimePlatform::OSXPlayer, "saves", Base::Persistent, EncryptionType::Aes, true,
            CompressionType::Gzip},
        PlatformRow {"WindowsEditor", RuntimePlatform::WindowsEditor, "../saves", Base::Data, EncryptionType::None,
            false, CompressionType::None},
        PlatformRow {"OSXEditor", RuntimePlatform::OSXEditor, "../saves", Base::Data, EncryptionType::None, false,
            CompressionType::None},
        PlatformRow {"LinuxEditor", RuntimePlatform::LinuxEditor, "../saves", Base::Data, EncryptionType::None, false,
            CompressionType::None}),
    [](const ::testing::TestParamInfo<PlatformRow>& row) { return std::string(row.param.name); });

TEST_F(SaveFileConfigsTest, BeforeInitNothingIsSet)
{
    // No engine is running here: the accessors have to work without one and return the file name
    // unchanged.
    EXPECT_EQ(SaveFileConfigs::ParentFolder(), "");
    EXPECT_FALSE(SaveFileConfigs::ParentFolderFullPath().has_value());
    EXPECT_EQ(SaveFileConfigs::GetRelativePath("Exceptions.sav"), "Exceptions.sav");
}

TEST_F(SaveFileConfigsTest, SecondInitChangesNothingEvenOnOtherSettings)
{
    StartEngine(RuntimePlatform::WindowsPlayer, PersistentPath());
    SaveFileConfigs::Init();
    const std::string firstFullPath = SaveFileConfigs::ParentFolderFullPath().value();

    // Assigning a new engine directly would construct it while the old one is still alive, so the
    // old one is ended first.
    _engine.reset();
    const fs::path otherPersistent = _dir / "other-persistent";
    StartEngine(RuntimePlatform::Android, otherPersistent);
    test::LogRecorder log;
    SaveFileConfigs::Init();

    // An empty log shows that the second call returns before doing any work. The Windows values
    // stay in force although the platform is now Android.
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(SaveFileConfigs::ParentFolder(), "saves");
    EXPECT_EQ(SaveFileConfigs::ParentFolderFullPath(), firstFullPath);
    EXPECT_EQ(SaveFileConfigs::GetRelativePath("Exceptions.sav"), "saves/Exceptions.sav");
    const auto& defaults = engine::savefile::Settings::Default();
    EXPECT_EQ(defaults.baseDirectory, PersistentPath());
    EXPECT_EQ(defaults.encryptionType, EncryptionType::Aes);
    EXPECT_FALSE(fs::exists(otherPersistent / "saves"));
}

TEST_F(SaveFileConfigsTest, DesktopPlayerWithoutPasswordFailsAndChangesNothing)
{
    // Has to come before StartEngine, which installs the settings as they are at that moment.
    _settings.Remove("desktop_save_password");
    StartEngine(RuntimePlatform::WindowsPlayer, PersistentPath());
    EXPECT_THROW(SaveFileConfigs::Init(), ConfigError);
    // The password is looked up before anything is stored, so a failure leaves the folder values
    // and the library defaults as they were.
    EXPECT_EQ(SaveFileConfigs::ParentFolder(), "");
    EXPECT_FALSE(SaveFileConfigs::ParentFolderFullPath().has_value());
    EXPECT_EQ(engine::savefile::Settings::Default().encryptionType, EncryptionType::None);

    // Not counted as done: once the setting is there, Init goes through.
    test::ScopedEnv password("GC_DESKTOP_SAVE_PASSWORD", "late-save-password-24chr");
    SaveFileConfigs::Init();
    EXPECT_EQ(SaveFileConfigs::ParentFolder(), "saves");
    EXPECT_EQ(engine::savefile::Settings::Default().encryptionPassword, "late-save-password-24chr");
}

TEST_F(SaveFileConfigsTest, FolderCreationFailurePropagates)
{
    // The persistent-data "folder" is a file, so "saves" cannot be made inside it.
    const fs::path blocked = _dir / "blocked";
    test::WriteText(blocked, "not a folder");
    StartEngine(RuntimePlatform::OSXPlayer, blocked);
    // Unlike a missing password, this failure comes after the folder values are stored and the
    // set-up is marked as done.
    EXPECT_THROW(SaveFileConfigs::Init(), fs::filesystem_error);
    // The set-up counts as done all the same; a second call does not try again.
    EXPECT_EQ(SaveFileConfigs::ParentFolder(), "saves");
    EXPECT_NO_THROW(SaveFileConfigs::Init());
}

} // namespace
} // namespace GameCore
