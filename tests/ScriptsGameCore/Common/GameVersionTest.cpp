/*
 * Checks how a version record joins its bundle and patch fields into one dotted number, compares
 * by that number, is written to and read from JSON, and is picked from the saved or the packaged
 * file. The first tests work on records and text in memory. The file tests run on a fixture that
 * gives an engine three folders under a temporary directory, because the lookup reads its paths
 * from there. The latest version is the saved record if it can be read and parsed, otherwise the
 * built-in one; several tests walk that path with the saved file missing, broken or good.
 */
#include "ScriptsGameCore/Common/GameVersion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/sdk/PackagedFiles.h"
#include "tests/ScriptsGameCore/Common/TestSupport.h"

namespace GameCore {
namespace {

using test::LogRecorder;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The default URL names none of the release folders that earn a display suffix, so a record built
// without a URL displays as its plain number. Fields not passed in, such as forceUpdate and the
// announcements, keep their defaults.
GameVersion Record(std::string bundle, std::string patch, std::string url = "https://cdn.example.test/patch",
    std::string platform = "Android")
{
    GameVersion record;
    record.bundleVersion = std::move(bundle);
    record.patchVersion = std::move(patch);
    record.patchUrl = std::move(url);
    record.platform = std::move(platform);
    return record;
}

// ---- The record on its own -------------------------------------------------------------

TEST(GameVersionTest, FullVersionMustMakeTwoToFourParts)
{
    struct Row {
        const char* name;
        const char* bundle;
        const char* patch;
        const char* fullVersion;
        bool valid;
    };
    const Row rows[] = {
        {"three bundle parts and a patch", "1.2.3", "7", "1.2.3.7", true},
        {"one bundle part and a patch", "1", "0", "1.0", true},
        {"four bundle parts and a patch make five", "1.2.3.4", "1", "1.2.3.4.1", false},
        {"no fields at all", "", "", ".", false},
        {"patch missing", "1.2", "", "1.2.", false},
        {"text patch", "1.2", "beta", "1.2.beta", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const GameVersion record = Record(row.bundle, row.patch);
        // Checked for the invalid rows too: joining never validates, and only version() parses the
        // result and may throw.
        EXPECT_EQ(record.fullVersion(), row.fullVersion);
        if (row.valid) {
            EXPECT_EQ(record.version().ToString(), row.fullVersion);
        } else {
            EXPECT_THROW(record.version(), VersionParseError);
        }
    }
}

TEST(GameVersionTest, ComparesVersionNumbersNotText)
{
    struct Row {
        const char* name;
        GameVersion lower;
        GameVersion higher;
    };
    // As text, "1.0.10" would sort before "1.0.9", because '1' comes before '9'. In the second row
    // 1.9.99 is below 1.10.0, since 9 against 10 settles it before the 99 is looked at. The last
    // two rows have equal numbers as far as the shorter version goes, so the missing part alone
    // decides.
    const Row rows[] = {
        {"patch 10 above patch 9", Record("1.0", "9"), Record("1.0", "10")},
        {"bundle decides first", Record("1.9", "99"), Record("1.10", "0")},
        {"absent part is lower: 1.2 < 1.2.0", Record("1", "2"), Record("1.2", "0")},
        {"absent part is lower: 1.2.0 < 1.2.0.0", Record("1.2", "0"), Record("1.2.0", "0")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Only the sign of CompareTo is promised, not a particular value. Both directions and both
        // operators are checked so that they cannot disagree with each other.
        EXPECT_LT(row.lower.CompareTo(row.higher), 0);
        EXPECT_GT(row.higher.CompareTo(row.lower), 0);
        EXPECT_TRUE(row.lower < row.higher);
        EXPECT_TRUE(row.higher > row.lower);
        EXPECT_FALSE(row.lower > row.higher);
        EXPECT_FALSE(row.lower.Equals(row.higher));
    }
}

TEST(GameVersionTest, EqualityIsByVersionNumber)
{
    // Different fields, same version number 1.2.3.
    EXPECT_TRUE(Record("1.2", "3").Equals(Record("1", "2.3", "https://elsewhere.example.test", "iOS")));
    // CompareTo, the operators and Equals have to agree: for equal versions the result is exactly
    // 0 and neither side is below or above the other.
    EXPECT_EQ(Record("1.2", "3").CompareTo(Record("1.2", "3")), 0);
    EXPECT_FALSE(Record("1.2", "3") < Record("1.2", "3"));
    EXPECT_FALSE(Record("1.2", "3") > Record("1.2", "3"));
}

TEST(GameVersionTest, MalformedOrNullOtherSideRaises)
{
    const GameVersion good = Record("1.0", "1");
    // Joins to 1.2.3.4.1, which has five parts and so cannot be parsed. Building the record raises
    // nothing; the error waits until a comparison needs the number.
    const GameVersion bad = Record("1.2.3.4", "1");
    EXPECT_THROW(good.CompareTo(bad), VersionParseError);
    EXPECT_THROW(bad.CompareTo(good), VersionParseError);
    EXPECT_THROW(good.Equals(bad), VersionParseError);
    // The cast to void discards the result on purpose, as only the exception matters here.
    EXPECT_THROW((void)(good < bad), VersionParseError);
    EXPECT_THROW((void)(good > bad), VersionParseError);
    // An empty pointer raises its own error type, so a caller can tell a missing record from a
    // malformed one.
    EXPECT_THROW(good.CompareTo(std::shared_ptr<GameVersion>()), engine::NullReferenceError);
    EXPECT_THROW(good.Equals(std::shared_ptr<GameVersion>()), engine::NullReferenceError);
    // The same object is equal to itself without looking at its version.
    EXPECT_TRUE(bad.Equals(bad));
}

TEST(GameVersionTest, VersionIsParsedOnceAndKept)
{
    GameVersion record = Record("1.0", "5");
    EXPECT_EQ(record.version().ToString(), "1.0.5");
    // The fields stay open to change, but the parsed number does not follow them. fullVersion()
    // joins the fields anew at each call and gives 1.0.6, while version() still returns the 1.0.5
    // it parsed first. Fields therefore have to be final before the first successful call of
    // version().
    record.patchVersion = "6";
    EXPECT_EQ(record.fullVersion(), "1.0.6");
    EXPECT_EQ(record.version().ToString(), "1.0.5");
}

TEST(GameVersionTest, FailedParseIsNotKept)
{
    GameVersion record = Record("1.0", "x");
    EXPECT_THROW(record.version(), VersionParseError);
    // The failed attempt left nothing behind, so the next call parses the fields as they are now.
    // A record can be repaired after an error, though not after a success.
    record.patchVersion = "2";
    EXPECT_EQ(record.version().ToString(), "1.0.2");
}

TEST(GameVersionTest, VersionUrlAndDisplaySuffix)
{
    struct Row {
        const char* name;
        const char* patchUrl;
        const char* display;
    };
    // The suffix depends on the patch URL alone. It is no plain substring search, since
    // "DevelopmentBuilds" contains "Development" and still gets no suffix, and lower-case "qa"
    // does not count as "QA". When both folders are present, "-dev" is chosen over "-qa".
    const Row rows[] = {
        {"production", "https://cdn.example.test/Production", "1.2.3.7"},
        {"development", "https://cdn.example.test/Development", "1.2.3.7-dev"},
        {"qa", "https://cdn.example.test/QA", "1.2.3.7-qa"},
        {"both: development wins", "https://cdn.example.test/QA/Development", "1.2.3.7-dev"},
        {"a longer folder name is no match", "https://cdn.example.test/DevelopmentBuilds", "1.2.3.7"},
        {"case matters", "https://cdn.example.test/qa", "1.2.3.7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto record = std::make_shared<GameVersion>(Record("1.2.3", "7", row.patchUrl, "Android"));
        // The address is built from patch URL, platform and bundle version, in that order. The
        // patch number 7 is not part of it, so every patch of bundle 1.2.3 shares one address.
        EXPECT_EQ(record->versionUrl(), std::string(row.patchUrl) + "/Android/1.2.3/game_version.json");
        EXPECT_EQ(GameVersion::GetDisplayVersionStr(record), row.display);
    }
}

// ---- JSON --------------------------------------------------------------------------------

TEST(GameVersionJsonTest, WritesTheKeysInDeclaredOrder)
{
    GameVersion record = Record("1.2", "3", "https://cdn.example.test/Production", "Android");
    record.forceUpdate = true;
    record.announcementVersion = 4;
    // "en" before "de" is not alphabetical, so the expected text also shows that entries keep the
    // order in which they were added.
    record.announcement = {{"en", "Hello"}, {"de", "Hallo"}};
    // The whole text is compared, so renaming, reordering or adding a key fails here.
    EXPECT_EQ(engine::json::ToJson(record),
        R"({"bundleVersion":"1.2","patchVersion":"3","platform":"Android",)"
        R"("patchUrl":"https://cdn.example.test/Production","forceUpdate":true,"announcementVersion":4,)"
        R"("announcement":[{"language":"en","content":"Hello"},{"language":"de","content":"Hallo"}]})");
}

TEST(GameVersionJsonTest, ReadsFieldsAndLeavesMissingOnesAtDefaults)
{
    LogRecorder log;
    // The key "extra" belongs to no field and is skipped without an error, so a record with
    // additional keys can still be read.
    auto record = GameVersion::CreateFromJson(
        R"({"patchVersion":"8","forceUpdate":true,"announcement":[{"language":"en","content":"Hi"}],"extra":1})");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->bundleVersion, "");
    EXPECT_EQ(record->patchVersion, "8");
    EXPECT_EQ(record->platform, "");
    EXPECT_EQ(record->patchUrl, "");
    EXPECT_TRUE(record->forceUpdate);
    EXPECT_EQ(record->announcementVersion, 0);
    ASSERT_EQ(record->announcement.size(), 1u);
    EXPECT_EQ(record->announcement[0], (Announcement {"en", "Hi"}));
    EXPECT_TRUE(log.OfType(engine::LogType::Error).empty());

    auto empty = GameVersion::CreateFromJson(std::string_view("{}"));
    ASSERT_NE(empty, nullptr);
    // An object without fields is read successfully although "." is not a valid version.
    // CreateFromJson judges only the JSON and the types of its values; whether the number makes
    // sense shows when version() is called.
    EXPECT_EQ(empty->fullVersion(), ".");
    EXPECT_FALSE(empty->forceUpdate);
    EXPECT_TRUE(empty->announcement.empty());
}

TEST(GameVersionJsonTest, EmptyOrNullTextIsLoggedAndGivesNull)
{
    LogRecorder log;
    // Text can be missing in two ways, as an empty view or as an optional without a value. Both
    // give null and the same message, one entry per call.
    EXPECT_EQ(GameVersion::CreateFromJson(std::string_view()), nullptr);
    EXPECT_EQ(GameVersion::CreateFromJson(std::optional<std::string>()), nullptr);
    const auto errors = log.OfType(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 2u);
    for (const auto& entry : errors) {
        EXPECT_EQ(entry.condition, "GameVersion: CreateFromJson failed, json is null or empty");
    }
}

TEST(GameVersionJsonTest, UnreadableTextIsLoggedWithTheReasonAndGivesNull)
{
    struct Row {
        const char* name;
        const char* json;
        const char* reason;
    };
    // Values are never converted to fit: 1.2 is no string, "yes" is no bool and 2.5 is not
    // rounded. 1e10 and -3000000000 lie outside a 32-bit int, which runs from -2147483648 to
    // 2147483647. 1e400 exceeds the largest double, about 1.8e308, and is refused even under "x",
    // a key the record does not have. The deep nesting also sits under such a key, so the limit
    // covers the whole text and not just the known fields.
    const Row rows[] = {
        {"not JSON", R"({"bundleVersion": )", ""},
        {"not an object", R"(["1.2", "3"])", ""},
        {"string field holds a number", R"({"bundleVersion": 1.2})", "bundleVersion"},
        {"bool field holds a string", R"({"forceUpdate": "yes"})", "forceUpdate"},
        {"announcement entry of the wrong shape", R"({"announcement": ["en"]})", "announcement"},
        {"announcement version beyond an int", R"({"announcementVersion": 1e10})", "announcementVersion"},
        {"negative announcement version beyond an int", R"({"announcementVersion": -3000000000})",
            "announcementVersion"},
        {"fractional announcement version", R"({"announcementVersion": 2.5})", "announcementVersion"},
        {"number beyond a double", R"({"bundleVersion": "1", "x": [1e400]})", "1e400"},
        {"invalid UTF-8", "{\"bundleVersion\": \"\xff\"}", ""},
        {"nested too deep",
            "{\"x\":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
            "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
            "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
            "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
            "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
            "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
            "nested"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new recorder for each row keeps the count below at this row's entries.
        LogRecorder log;
        EXPECT_EQ(GameVersion::CreateFromJson(std::string_view(row.json)), nullptr);
        const auto errors = log.OfType(engine::LogType::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0].condition, StartsWith("GameVersion: CreateFromJson failed, error: "));
        EXPECT_THAT(errors[0].condition, HasSubstr(row.reason));
        // Some reason has to follow the fixed prefix, even in the rows that do not say which one.
        EXPECT_GT(errors[0].condition.size(), std::string("GameVersion: CreateFromJson failed, error: ").size());
    }
}

// ---- Files: built-in, patched, latest ----------------------------------------------------

class GameVersionFilesTest : public ::testing::Test {
protected:
    // The three folders are created before the engine is given their paths, and each has its own
    // directory so that the built-in and the saved file, which share one name, cannot overwrite
    // each other.
    void SetUp() override
    {
        std::filesystem::create_directories(_dir / "package");
        std::filesystem::create_directories(_dir / "persistent");
        std::filesystem::create_directories(_dir / "data");
        engine::EngineOptions options;
        options.streamingAssetsPath = _dir / "package";
        options.persistentDataPath = _dir / "persistent";
        options.dataPath = _dir / "data";
        options.platform = engine::RuntimePlatform::Android;
        options.echoLog = false;
        _engine = std::make_unique<engine::Engine>(options);
    }

    void WriteBuiltIn(const GameVersion& record)
    {
        test::WriteText(_dir / "package" / "game_version.json", engine::json::ToJson(record, true));
    }
    // Takes raw text instead of a record, so that tests can write content no record would produce.
    void WritePatched(const std::string& text) { test::WriteText(SavedPath(), text); }
    std::filesystem::path SavedPath() const { return _dir / "persistent" / "game_version.json"; }

    // Members are destroyed in reverse order, so the engine goes before the directory its paths
    // point into. Keep _dir declared first.
    test::TempDir _dir;
    std::unique_ptr<engine::Engine> _engine;
};

TEST_F(GameVersionFilesTest, SavedPathIsInThePersistentDataFolder)
{
    EXPECT_EQ(std::filesystem::path(GameVersion::savedGameVersionPath()), SavedPath());
}

TEST_F(GameVersionFilesTest, BuiltInNeedsTheInitialisedReaderAndTheFile)
{
    // The order of the steps matters: this call has to come before Initialize() to meet the first
    // error, and the next ones before the file is written to meet the second.
    EXPECT_THROW(GameVersion::GetBuiltInVersion(), engine::sdk::PackagedFilesNotInitializedError);
    engine::sdk::PackagedFiles::Initialize();
    EXPECT_THROW(GameVersion::GetBuiltInVersion(), engine::sdk::PackagedFileNotFoundError);
    // With no patched record the latest is the built-in one, so its error shows there too.
    EXPECT_THROW(GameVersion::GetLatestGameVersion(), engine::sdk::PackagedFileNotFoundError);

    // The file appears only after Initialize() and two failed reads, and is still found, so a
    // failed lookup is not remembered. Its platform, iOS, is returned as written although the
    // engine runs as Android.
    WriteBuiltIn(Record("1.4", "2", "https://cdn.example.test/Production", "iOS"));
    auto builtIn = GameVersion::GetBuiltInVersion();
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(builtIn->fullVersion(), "1.4.2");
    EXPECT_EQ(builtIn->platform, "iOS");
}

TEST_F(GameVersionFilesTest, NoSavedFileIsNullWithoutComplaint)
{
    LogRecorder log;
    EXPECT_EQ(GameVersion::GetPatchedGameVerion(), nullptr);
    // No entry of any type is allowed, not even a warning: having no saved record is the normal
    // state before the first patch.
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(GameVersionFilesTest, BrokenSavedFileIsDeletedAndLatestFallsBackToBuiltIn)
{
    engine::sdk::PackagedFiles::Initialize();
    // The fallback needs this file; without it GetLatestGameVersion() would throw instead of
    // returning 2.0.1.
    WriteBuiltIn(Record("2.0", "1"));
    struct Row {
        const char* name;
        const char* content;
        // The caught error, as its exception entry names it.
        const char* error;
    };
    const Row rows[] = {
        {"empty object: full version is a lone point", "{}", "GameCore.VersionParseError: "},
        {"empty file", "", "GameCore.GameVersionFileError: "},
        {"not JSON", "{\"bundleVersion\": \"2.0\", ", "GameCore.GameVersionFileError: "},
        {"five version parts", R"({"bundleVersion":"2.0.0.0","patchVersion":"1"})", "GameCore.VersionParseError: "},
        {"wrong value type", R"({"bundleVersion":"2.0","patchVersion":3})", "GameCore.GameVersionFileError: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WritePatched(row.content);
        LogRecorder log;
        EXPECT_EQ(GameVersion::GetPatchedGameVerion(), nullptr);
        // The broken file is removed, so later reads find no saved file instead of failing on it
        // again.
        EXPECT_FALSE(std::filesystem::exists(SavedPath()));
        const auto exceptions = log.OfType(engine::LogType::Exception);
        ASSERT_EQ(exceptions.size(), 1u);
        EXPECT_THAT(exceptions[0].condition, StartsWith(row.error));
        // The exception entry comes first, the broken-file error is the last word.
        ASSERT_FALSE(log.entries.empty());
        EXPECT_EQ(log.entries.back().type, engine::LogType::Error);
        EXPECT_EQ(log.entries.back().condition, "The cached game version file may be broken");

        // The read above deleted the file, so it is written again to take GetLatestGameVersion()
        // through the same failure.
        WritePatched(row.content);
        auto latest = GameVersion::GetLatestGameVersion();
        ASSERT_NE(latest, nullptr);
        EXPECT_EQ(latest->fullVersion(), "2.0.1");
        EXPECT_FALSE(std::filesystem::exists(SavedPath()));
    }
}

TEST_F(GameVersionFilesTest, SaveThenReadGivesAnEqualRecord)
{
    GameVersion saved = Record("3.1", "12", "https://cdn.example.test/QA", "Android");
    saved.forceUpdate = true;
    saved.announcementVersion = 2;
    // Line break, quotes and non-ASCII letters all have to survive the escaping on the way out and
    // back.
    saved.announcement = {{"en", "Line one\nLine \"two\""}, {"ja", "\u304a\u77e5\u3089\u305b"}};
    WritePatched(R"({"bundleVersion":"0.1","patchVersion":"1"})"); // replaced, not merged

    GameVersion::SaveGameVersion(saved);
    auto loaded = GameVersion::GetPatchedGameVerion();
    ASSERT_NE(loaded, nullptr);
    // Equals looks only at the version number, so the other fields are compared one by one below.
    EXPECT_TRUE(loaded->Equals(saved));
    EXPECT_EQ(loaded->bundleVersion, saved.bundleVersion);
    EXPECT_EQ(loaded->patchVersion, saved.patchVersion);
    EXPECT_EQ(loaded->platform, saved.platform);
    EXPECT_EQ(loaded->patchUrl, saved.patchUrl);
    EXPECT_EQ(loaded->forceUpdate, saved.forceUpdate);
    EXPECT_EQ(loaded->announcementVersion, saved.announcementVersion);
    EXPECT_EQ(loaded->announcement, saved.announcement);

    // Pretty-printed, keys in order, and nothing but the record left in the folder.
    const std::string text = test::ReadText(SavedPath());
    EXPECT_THAT(text, HasSubstr("\n"));
    EXPECT_LT(text.find("\"bundleVersion\""), text.find("\"patchVersion\""));
    EXPECT_LT(text.find("\"forceUpdate\""), text.find("\"announcement\""));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(_dir / "persistent")) {
        ++files;
    }
    // A temporary file left behind by saving would raise the count to 2.
    EXPECT_EQ(files, 1);
}

TEST_F(GameVersionFilesTest, LatestAndDisplayPreferThePatchedRecord)
{
    engine::sdk::PackagedFiles::Initialize();
    WriteBuiltIn(Record("1.0", "1", "https://cdn.example.test/Production"));
    // A null record means the latest one is looked up, which is the built-in record while nothing
    // is saved.
    EXPECT_EQ(GameVersion::GetDisplayVersionStr(nullptr), "1.0.1");

    GameVersion::SaveGameVersion(Record("1.0", "5", "https://cdn.example.test/Development"));
    auto latest = GameVersion::GetLatestGameVersion();
    ASSERT_NE(latest, nullptr);
    EXPECT_EQ(latest->fullVersion(), "1.0.5");
    // The suffix comes from the same record as the number: the saved URL ends in the development
    // folder, the built-in one does not.
    EXPECT_EQ(GameVersion::GetDisplayVersionStr(nullptr), "1.0.5-dev");
    // A record handed in wins over both files.
    EXPECT_EQ(GameVersion::GetDisplayVersionStr(std::make_shared<GameVersion>(Record("9.9", "9"))), "9.9.9");
}

} // namespace
} // namespace GameCore
