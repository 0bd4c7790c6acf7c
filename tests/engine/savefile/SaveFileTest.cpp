/*
 * Exercises a store of named values in a file: saving, loading, deleting, and refusing a file that
 * cannot be read. Values become JSON, which is optionally compressed and then optionally
 * encrypted, as Settings choose; loading goes back the same way. Saving a key has to read the
 * existing file first to keep its other keys, so a damaged file stops a save as well. The default
 * settings are shared by the whole process, so the fixture points them at a temporary directory
 * and puts the old ones back afterwards.
 */
#include "engine/savefile/SaveFile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/json/FileIo.h"
#include "engine/savefile/SaveFileFormat.h"

namespace fixtures {

struct Record {
    std::int64_t timestamp = 0;
    std::string stackTrace;
    float xLatency = -1.0F;
};
// The order of the names here is the order of the fields in the stored text, which
// RecordsAreStoredWithFieldsInDeclaredOrder checks.
GC_JSON_FIELDS(Record, timestamp, stackTrace, xLatency)

struct RecordCache {
    std::vector<Record> exceptionLogs;
    std::int64_t dataVersion = 0;
};
GC_JSON_FIELDS(RecordCache, exceptionLogs, dataVersion)

} // namespace fixtures

namespace engine::savefile {
namespace {

namespace fs = std::filesystem;
using fixtures::Record;
using fixtures::RecordCache;

// Error messages are searched for both passwords, so they have to be texts that no message would
// contain by chance. They are equally long, so the wrong one differs in content and not in length.
constexpr const char* kPassword = "correct-horse-battery-24";
constexpr const char* kOtherPassword = "wrong-password-000000000";

// The texts hold a line break, quotes and a two-byte UTF-8 character, which JSON has to escape or
// carry through unharmed. The version 3 differs from the default 0, so a field that was not loaded
// shows.
RecordCache SampleCache()
{
    RecordCache cache;
    cache.dataVersion = 3;
    cache.exceptionLogs.push_back({1700000000, "boom\nat Foo()", -1.0F});
    cache.exceptionLogs.push_back({1700000001, "other \"quoted\" \xc3\xa9", 0.25F});
    return cache;
}

// The Settings constructor copies the defaults, including the base directory, so call this after
// SetUp. The password is dropped unless encryption is on, which keeps the unencrypted cases free
// of one.
Settings MakeSettings(
    std::string path, EncryptionType encryption, CompressionType compression, std::string password = kPassword)
{
    Settings settings(std::move(path));
    settings.encryptionType = encryption;
    settings.compressionType = compression;
    settings.encryptionPassword = encryption == EncryptionType::Aes ? std::move(password) : std::string();
    return settings;
}

struct Combination {
    const char* name;
    EncryptionType encryption;
    CompressionType compression;
};

// DamagedFilesRaiseAndStayAsTheyWere picks these by index, so the order has to stay and new
// entries go at the end.
constexpr Combination kCombinations[] = {
    {"plain", EncryptionType::None, CompressionType::None},
    {"gzip", EncryptionType::None, CompressionType::Gzip},
    {"aes", EncryptionType::Aes, CompressionType::None},
    {"aes+gzip", EncryptionType::Aes, CompressionType::Gzip},
};

class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the assertion below can leave SetUp early, because TearDown runs even then
        // and writes this value back.
        _savedDefaults = Settings::Default();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer;
        // afterwards `pattern` holds the real name.
        std::string pattern = (fs::temp_directory_path() / "gc-savefile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _root = pattern;
        // The base lies one level below the temporary root, so a path that climbs out with ".."
        // still ends in a place that Tree sees and TearDown removes.
        _base = _root / "base";
        fs::create_directory(_base);
        Settings::Default().baseDirectory = _base;
    }

    void TearDown() override
    {
        // Tests change the defaults freely; without this a later test would start with their
        // encryption or a base directory that is gone.
        Settings::Default() = _savedDefaults;
        fs::remove_all(_root);
    }

    // Returns the raw bytes as they are on disk, still compressed or encrypted.
    std::string Bytes(const std::string& relative) const { return json::ReadFile(_base / relative); }

    // Goes around SaveFile, which is how a test puts damaged contents on disk.
    void WriteBytes(const std::string& relative, const std::string& bytes) const
    {
        json::WriteFileAtomically(_base / relative, bytes);
    }

    // Every entry below the temporary root, relative to it, so files that escaped the base show too.
    std::set<std::string> Tree() const
    {
        // A directory is walked in no fixed order; the set makes two listings comparable. "base"
        // is an entry itself, so an untouched tree is {"base"} and not empty.
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(_root)) {
            names.insert(entry.path().lexically_relative(_root).string());
        }
        return names;
    }

    // Every operation that reads the file must refuse it, name it in the message, keep both
    // passwords out of the message, and leave the disk exactly as it was.
    void ExpectEveryOperationRefuses(const Settings& settings) const
    {
        const std::string before = Bytes(settings.path);
        const std::set<std::string> tree = Tree();
        // LoadOrDefault is here because a default must not hide an unreadable file, and Save
        // because it would otherwise replace the old contents with just the new key. DeleteFile is
        // left out, since it has to work on such a file.
        const std::vector<std::pair<const char*, std::function<void()>>> operations = {
            {"Load", [&] { SaveFile::Load<RecordCache>("exceptions", settings); }},
            {"LoadOrDefault", [&] { SaveFile::LoadOrDefault<RecordCache>("exceptions", {}, settings); }},
            {"KeyExists", [&] { SaveFile::KeyExists("exceptions", settings); }},
            {"Save", [&] { SaveFile::Save("other", 1, settings); }},
            {"DeleteKey", [&] { SaveFile::DeleteKey("exceptions", settings); }},
        };
        for (const auto& [name, operation] : operations) {
            SCOPED_TRACE(name);
            try {
                operation();
                // This failure does not end the function, so the disk is still compared below. An
                // exception of an unrelated type is not caught here and fails the test.
                ADD_FAILURE() << "no error raised";
            } catch (const SaveFileError& error) {
                const std::string message = error.what();
                EXPECT_NE(message.find(settings.path), std::string::npos) << message;
                EXPECT_EQ(message.find(kPassword), std::string::npos) << message;
                EXPECT_EQ(message.find(kOtherPassword), std::string::npos) << message;
            }
            // Compared after each operation, so a change is reported under the name of the one
            // that made it.
            EXPECT_EQ(Bytes(settings.path), before);
            EXPECT_EQ(Tree(), tree);
        }
    }

    Settings _savedDefaults;
    fs::path _root;
    fs::path _base;
};

TEST_F(SaveFileTest, RoundTripForEveryEncryptionAndCompression)
{
    // Each combination gets its own file. Four saves go into it, so the later three also have to
    // decode it, keep the keys already there and encode it again.
    for (const Combination& row : kCombinations) {
        SCOPED_TRACE(row.name);
        const std::string path = std::string(row.name) + ".sav";
        const Settings settings = MakeSettings(path, row.encryption, row.compression);

        SaveFile::Save("exceptions", SampleCache(), settings);
        SaveFile::Save("count", 42, settings);
        SaveFile::Save("name", std::string("player \xe2\x9c\x93"), settings);
        SaveFile::Save("list", std::vector<int> {3, 1, 2}, settings);

        const auto cache = SaveFile::Load<RecordCache>("exceptions", settings);
        EXPECT_EQ(cache.dataVersion, 3);
        ASSERT_EQ(cache.exceptionLogs.size(), 2U);
        EXPECT_EQ(cache.exceptionLogs[1].stackTrace, "other \"quoted\" \xc3\xa9");
        EXPECT_FLOAT_EQ(cache.exceptionLogs[1].xLatency, 0.25F);
        EXPECT_EQ(SaveFile::Load<int>("count", settings), 42);
        EXPECT_EQ(SaveFile::Load<std::string>("name", settings), "player \xe2\x9c\x93");
        EXPECT_EQ(SaveFile::Load<std::vector<int>>("list", settings), (std::vector<int> {3, 1, 2}));

        const std::string bytes = Bytes(path);
        const bool readable = bytes.find("exceptionLogs") != std::string::npos;
        // A field name may be found in the raw bytes only when neither step is on; finding it
        // elsewhere would mean that a step was skipped.
        EXPECT_EQ(readable, row.encryption == EncryptionType::None && row.compression == CompressionType::None);
        if (row.encryption == EncryptionType::Aes) {
            // After the initialisation vector come whole AES blocks of 16 bytes. This holds with
            // gzip on too, since encryption is the outer layer.
            EXPECT_EQ((bytes.size() - SaveFileFormat::kIvSize) % 16, 0U);
        }
        if (row.encryption == EncryptionType::None && row.compression == CompressionType::Gzip) {
            ASSERT_GE(bytes.size(), 2U);
            // A gzip stream starts with these two bytes, so standard tools can recognise the file.
            EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b");
        }
    }
}

TEST_F(SaveFileTest, EncryptionUsesAFreshIvOnEveryWrite)
{
    const Settings settings = MakeSettings("a.sav", EncryptionType::Aes, CompressionType::Gzip);
    SaveFile::Save("k", 1, settings);
    const std::string first = Bytes("a.sav");
    // The same key and value are saved again, so the contents are equal and the bytes differ only
    // because of how they were written. With a repeated vector, equal input would encrypt to equal
    // output.
    SaveFile::Save("k", 1, settings);
    EXPECT_NE(Bytes("a.sav"), first);
    EXPECT_EQ(SaveFile::Load<int>("k", settings), 1);
}

TEST_F(SaveFileTest, KeysShareOneFileAndKeepTheirOrder)
{
    SaveFile::Save("b", 1);
    SaveFile::Save("a", std::string("x"));
    SaveFile::Save("c", true);
    // Saving an existing key replaces its value where it stands: "b" stays in front of "a" and "c"
    // instead of moving to the end.
    SaveFile::Save("b", 2);
    EXPECT_EQ(Bytes("SaveFile.sav"), R"({"b":2,"a":"x","c":true})");

    SaveFile::DeleteKey("a");
    EXPECT_FALSE(SaveFile::KeyExists("a"));
    EXPECT_TRUE(SaveFile::KeyExists("b"));
    EXPECT_EQ(SaveFile::Load<int>("b"), 2);
    EXPECT_TRUE(SaveFile::Load<bool>("c"));
}

TEST_F(SaveFileTest, RecordsAreStoredWithFieldsInDeclaredOrder)
{
    SaveFile::Save("exceptions", SampleCache(), "saves/Exceptions.sav");
    const std::string text = Bytes("saves/Exceptions.sav");
    // rfind with position 0 can match only at the very start, so this is a test for a prefix that
    // does not search the rest of the text.
    EXPECT_EQ(text.rfind(R"({"exceptions":{"exceptionLogs":[{"timestamp":1700000000,"stackTrace":)", 0), 0U) << text;
    // The two braces close the record cache and the file's outer object, so dataVersion is the
    // last field written.
    EXPECT_NE(text.find(R"("dataVersion":3}})"), std::string::npos) << text;
}

TEST_F(SaveFileTest, DefaultSettingsApplyWhenNoneAreGiven)
{
    // These have to be set before the calls below, because settings read the defaults at the
    // moment they are made.
    Settings::Default().encryptionType = EncryptionType::Aes;
    Settings::Default().encryptionPassword = kPassword;
    Settings::Default().compressionType = CompressionType::Gzip;

    SaveFile::Save("score", 7);
    ASSERT_TRUE(fs::is_regular_file(_base / "SaveFile.sav"));
    EXPECT_TRUE(SaveFile::FileExists());
    EXPECT_EQ(SaveFile::Load<int>("score"), 7);
    // Settings made from a path alone take everything else from the defaults, so they can read the
    // encrypted file.
    EXPECT_EQ(SaveFile::Load<int>("score", Settings("SaveFile.sav")), 7);
    // Proof that the defaults were really used to write: plain settings cannot read the file.
    EXPECT_THROW(
        SaveFile::Load<int>("score", MakeSettings("SaveFile.sav", EncryptionType::None, CompressionType::None)),
        SaveFileError);

    // A path in place of settings changes just the file; encryption and compression still come
    // from the defaults, as the explicit settings in the next line prove.
    SaveFile::Save("score", 8, "other.sav");
    EXPECT_EQ(SaveFile::Load<int>("score", MakeSettings("other.sav", EncryptionType::Aes, CompressionType::Gzip)), 8);
}

TEST_F(SaveFileTest, SettingsCopyTheDefaultsWhenMade)
{
    // Made before the defaults change, so it keeps the old compression. Code that holds on to a
    // Settings object does not see later changes to the defaults.
    const Settings early("x.sav");
    Settings::Default().compressionType = CompressionType::Gzip;
    EXPECT_EQ(early.compressionType, CompressionType::None);
    EXPECT_EQ(early.baseDirectory, _base);
    EXPECT_EQ(Settings("x.sav").compressionType, CompressionType::Gzip);
    EXPECT_EQ(Settings().path, "SaveFile.sav");
}

TEST_F(SaveFileTest, PathArgumentReplacesThePathOfGivenSettings)
{
    const Settings settings = MakeSettings("ignored.sav", EncryptionType::Aes, CompressionType::None);
    // The separate path decides where the value goes, while encryption and password still come
    // from `settings`.
    SaveFile::Save("k", 5, "chosen.sav", settings);
    EXPECT_TRUE(SaveFile::FileExists("chosen.sav", settings));
    // Nothing was written under the path in the settings themselves.
    EXPECT_FALSE(SaveFile::FileExists(settings));
    EXPECT_EQ(SaveFile::Load<int>("k", "chosen.sav", settings), 5);
    EXPECT_THROW(SaveFile::Load<int>("k", "chosen.sav"), SaveFileError); // plain defaults
}

TEST_F(SaveFileTest, MissingFileOrKey)
{
    EXPECT_FALSE(SaveFile::FileExists("none.sav"));
    // Load is the one call here that raises for a missing file. The others treat it as a file
    // without keys: a default is returned, KeyExists is false, and deleting does nothing.
    EXPECT_THROW(SaveFile::Load<int>("k", "none.sav"), FileNotFoundError);
    EXPECT_EQ(SaveFile::LoadOrDefault<int>("k", 5, "none.sav"), 5);
    EXPECT_EQ(SaveFile::LoadOrDefault<std::string>("k", "fallback", "none.sav"), "fallback");
    EXPECT_FALSE(SaveFile::KeyExists("k", "none.sav"));
    SaveFile::DeleteKey("k", "none.sav");
    SaveFile::DeleteFile("none.sav");
    // None of the calls above may leave an empty file behind, not even DeleteKey, which otherwise
    // rewrites the file.
    EXPECT_EQ(Tree(), std::set<std::string> {"base"});

    SaveFile::Save("present", 1, "some.sav");
    // Caught by hand and not with EXPECT_THROW so that the message can be checked: it has to name
    // both the key and the file.
    try {
        SaveFile::Load<int>("absent", "some.sav");
        FAIL() << "no error raised";
    } catch (const KeyNotFoundError& error) {
        EXPECT_NE(std::string(error.what()).find("\"absent\""), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("some.sav"), std::string::npos) << error.what();
    }
    EXPECT_EQ(SaveFile::LoadOrDefault<int>("absent", 9, "some.sav"), 9);
    // A key that is absent gives an empty optional here and no exception.
    EXPECT_EQ(SaveFile::TryLoadJson("absent", Settings("some.sav")), std::nullopt);
}

TEST_F(SaveFileTest, StoredValueOfTheWrongTypeRaisesEvenWithADefault)
{
    SaveFile::Save("count", std::string("many"));
    // This is valid JSON whose mistake lies two levels down: a text where Record wants a number.
    SaveFile::Save("exceptions", json::Json::parse(R"({"exceptionLogs": [{"timestamp": "soon"}]})"));
    try {
        SaveFile::Load<int>("count");
        FAIL() << "no error raised";
    } catch (const SaveFileError& error) {
        EXPECT_NE(std::string(error.what()).find("\"count\""), std::string::npos) << error.what();
    }
    // The default stands in for a key that is absent, not for a value that cannot be converted;
    // otherwise a later save could overwrite data the caller never knew about.
    EXPECT_THROW(SaveFile::LoadOrDefault<int>("count", 0), SaveFileError);
    try {
        SaveFile::Load<RecordCache>("exceptions");
        FAIL() << "no error raised";
    } catch (const SaveFileError& error) {
        // The message gives the path of fields to the bad value, without an index for the array
        // element.
        EXPECT_NE(std::string(error.what()).find("exceptionLogs.timestamp"), std::string::npos) << error.what();
    }
}

TEST_F(SaveFileTest, WrongPasswordRaisesAndTouchesNothing)
{
    for (const CompressionType compression : {CompressionType::None, CompressionType::Gzip}) {
        SCOPED_TRACE(compression == CompressionType::Gzip ? "gzip" : "no compression");
        const Settings right = MakeSettings("secret.sav", EncryptionType::Aes, compression);
        const Settings wrong = MakeSettings("secret.sav", EncryptionType::Aes, compression, kOtherPassword);
        SaveFile::Save("exceptions", SampleCache(), right);
        ExpectEveryOperationRefuses(wrong);
        // Loading with the right password shows that the refused calls left the contents usable.
        EXPECT_EQ(SaveFile::Load<RecordCache>("exceptions", right).dataVersion, 3);
        // The next round uses the same path with another compression, and its first Save would
        // have to read this file and refuse it.
        SaveFile::DeleteFile(right);
    }
}

// XOR with a nonzero value changes the byte whatever it was: the opening '{' of a plain file,
// 0x7B, becomes 0x21, a '!', which cannot start JSON. The index must be below the size; the
// argument is a copy, so the good bytes stay intact.
std::string FlipByte(std::string bytes, std::size_t index)
{
    bytes[index] = static_cast<char>(bytes[index] ^ 0x5A);
    return bytes;
}

// Each damage is one that the format is sure to notice (a byte flipped in the middle of plain
// JSON text may still be JSON, so plain files are damaged at their first byte).
TEST_F(SaveFileTest, DamagedFilesRaiseAndStayAsTheyWere)
{
    using Damage = std::function<std::string(const std::string& good, const Settings& settings)>;
    struct Row {
        const char* name;
        Combination combination;
        Damage damage;
    };
    const Combination plain = kCombinations[0];
    const Combination gzip = kCombinations[1];
    const Combination aes = kCombinations[2];
    const Combination both = kCombinations[3];
    const auto half = [](const std::string& good, const Settings&) { return good.substr(0, good.size() / 2); };
    const auto lastByteCut = [](const std::string& good, const Settings&) { return good.substr(0, good.size() - 1); };
    const auto empty = [](const std::string&, const Settings&) { return std::string(); };
    // A fixed formula instead of random numbers, so a failure can be repeated: the bytes start 7,
    // 138, 13. Since 131 is odd, all 256 values appear before the sequence repeats. The length of
    // 333 does not fit whole AES blocks behind a 16-byte vector either.
    const auto garbage = [](const std::string&, const Settings&) {
        std::string bytes;
        for (int i = 0; i < 333; ++i) {
            bytes += static_cast<char>((i * 131 + 7) % 256);
        }
        return bytes;
    };
    // Encoded properly for the row's settings, so decryption, decompression and JSON parsing
    // succeed and only the check for an outer object is left to refuse it.
    const auto notAnObject = [](const std::string&, const Settings& settings) {
        return SaveFileFormat::Encode("[1, 2, 3]", settings, "x");
    };
    // The rows with plain JSON under gzip or aes show that the reader does not fall back to
    // guessing the format. The rows with 1e400 and -1e999 go past the largest double, about
    // 1.8e308, and must raise instead of turning into infinity.
    const std::vector<Row> rows = {
        {"plain, truncated", plain, half},
        {"plain, first byte changed", plain,
            [](const std::string& good, const Settings&) { return FlipByte(good, 0); }},
        {"plain, empty", plain, empty},
        {"plain, garbage", plain, garbage},
        {"plain, an array instead of an object", plain, notAnObject},
        {"gzip, truncated", gzip, half},
        {"gzip, last byte missing", gzip, lastByteCut},
        {"gzip, byte in the middle changed", gzip,
            [](const std::string& good, const Settings&) { return FlipByte(good, good.size() / 2); }},
        {"gzip, trailing bytes", gzip, [](const std::string& good, const Settings&) { return good + "xyz"; }},
        {"gzip, empty", gzip, empty},
        {"gzip, garbage", gzip, garbage},
        {"gzip, plain JSON", gzip, [](const std::string&, const Settings&) { return std::string("{\"k\":1}"); }},
        {"gzip, an array instead of an object", gzip, notAnObject},
        {"aes, truncated", aes, half},
        {"aes, last byte missing", aes, lastByteCut},
        {"aes, iv changed", aes, [](const std::string& good, const Settings&) { return FlipByte(good, 0); }},
        {"aes, empty", aes, empty},
        {"aes, only an iv", aes, [](const std::string& good, const Settings&) { return good.substr(0, 16); }},
        {"aes, garbage", aes, garbage},
        {"aes, plain JSON", aes, [](const std::string&, const Settings&) { return std::string("{\"k\":1}"); }},
        {"aes, an array instead of an object", aes, notAnObject},
        {"aes+gzip, truncated", both, half},
        {"aes+gzip, byte in the middle changed", both,
            [](const std::string& good, const Settings&) { return FlipByte(good, good.size() / 2); }},
        {"aes+gzip, garbage", both, garbage},
        {"aes+gzip, an array instead of an object", both, notAnObject},
        {"plain, a number beyond a double", plain,
            [](const std::string&, const Settings&) { return std::string(R"({"k":[1,{"n":1e400}]})"); }},
        {"plain, invalid UTF-8", plain,
            [](const std::string&, const Settings&) { return std::string("{\"k\":\"\xff\xfe\"}"); }},
        {"plain, nested too deep", plain,
            [](const std::string&, const Settings&) {
                // With 100000 open brackets, a parser that recursed once per level could exhaust
                // the stack; the nesting has to end in an error that can be caught.
                return "{\"k\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
            }},
        {"gzip, a number beyond a double", gzip,
            [](const std::string&, const Settings& settings) {
                return SaveFileFormat::Encode(R"({"k":-1e999})", settings, "x");
            }},
        {"gzip, a compressed bomb", gzip,
            [](const std::string&, const Settings& settings) {
                std::string huge = "{\"k\":\"";
                // The text around the run adds 8 characters, so the whole is 8 bytes over the
                // limit. A run of one letter compresses to a small file, so the size shows only
                // while unpacking.
                huge.append(SaveFileFormat::kMaxDecompressedSize, 'a');
                return SaveFileFormat::Encode(huge + "\"}", settings, "x");
            }},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Settings settings = MakeSettings("damaged.sav", row.combination.encryption, row.combination.compression);
        // Starts from a good file, so a damage function can cut or change real output. The
        // deletion at the end of the loop is needed, since this Save would refuse a damaged file
        // left by the row before.
        SaveFile::Save("exceptions", SampleCache(), settings);
        const std::string damaged = row.damage(Bytes("damaged.sav"), settings);
        WriteBytes("damaged.sav", damaged);
        ExpectEveryOperationRefuses(settings);
        // The way out for a caller that gives up on the file.
        SaveFile::DeleteFile(settings);
        EXPECT_FALSE(SaveFile::FileExists(settings));
    }
}

TEST_F(SaveFileTest, AbsolutePathsAndPathsWithoutAFileAreRefused)
{
    // These are paths that name no file, such as "saves/..", and absolute ones. The second
    // absolute path lies inside the temporary root, so a write to it would succeed and show up in
    // Tree.
    const std::string paths[]
        = {"..", "saves/..", "/tmp/absolute.sav", (_root / "absolute.sav").string(), "", ".", "saves/"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_THROW(SaveFile::Save("k", 1, path), SaveFileError);
        EXPECT_THROW(SaveFile::Load<int>("k", path), SaveFileError);
        EXPECT_THROW(SaveFile::LoadOrDefault<int>("k", 0, path), SaveFileError);
        // A refused path raises here as well; returning false would pass a mistake in the path off
        // as a missing file.
        EXPECT_THROW(SaveFile::FileExists(path), SaveFileError);
        EXPECT_THROW(SaveFile::KeyExists("k", path), SaveFileError);
        EXPECT_THROW(SaveFile::DeleteKey("k", path), SaveFileError);
        EXPECT_THROW(SaveFile::DeleteFile(path), SaveFileError);
    }
    EXPECT_EQ(Tree(), std::set<std::string> {"base"});
    // This place lies outside the temporary root, where Tree cannot see it. A file of that name
    // already on the machine would fail the test.
    EXPECT_FALSE(fs::exists("/tmp/absolute.sav"));
}

TEST_F(SaveFileTest, APathMayClimbBesideTheBaseDirectory)
{
    // The editor's layout: saves in a folder next to the data folder.
    const Settings settings = MakeSettings("../saves/Exceptions.sav", EncryptionType::None, CompressionType::None);
    SaveFile::Save("k", 7, settings);
    // "base/../saves" is the folder beside the base, and Save creates it. Only absolute paths are
    // refused, not those that climb.
    EXPECT_TRUE(fs::is_regular_file(_root / "saves" / "Exceptions.sav"));
    EXPECT_EQ(SaveFile::Load<int>("k", settings), 7);
}

TEST_F(SaveFileTest, SubFoldersAreCreatedAndWritesLeaveNoTemporaryFiles)
{
    const Settings settings = MakeSettings("saves/Exceptions.sav", EncryptionType::Aes, CompressionType::Gzip);
    for (int i = 0; i < 20; ++i) {
        // The keys repeat as k0, k1, k2, so most rounds overwrite a value: k2 is last written when
        // i is 17, since 17 % 3 is 2.
        SaveFile::Save("k" + std::to_string(i % 3), i, settings);
    }
    SaveFile::DeleteKey("k0", settings);
    // The exact listing would show any temporary file left over from the 21 writes.
    EXPECT_EQ(Tree(), (std::set<std::string> {"base", "base/saves", "base/saves/Exceptions.sav"}));
    EXPECT_EQ(SaveFile::Load<int>("k2", settings), 17);
}

TEST_F(SaveFileTest, DeleteFileRemovesOnlyThatFile)
{
    SaveFile::Save("k", 1, "a.sav");
    SaveFile::Save("k", 2, "b.sav");
    SaveFile::DeleteFile("a.sav");
    EXPECT_FALSE(SaveFile::FileExists("a.sav"));
    EXPECT_EQ(SaveFile::Load<int>("k", "b.sav"), 2);

    // A directory sits where a save file could be. It does not count as a file, and DeleteFile has
    // to raise rather than remove it, even though it is empty.
    fs::create_directories(_base / "folder.sav");
    EXPECT_FALSE(SaveFile::FileExists("folder.sav"));
    EXPECT_THROW(SaveFile::DeleteFile("folder.sav"), SaveFileError);
    EXPECT_TRUE(fs::is_directory(_base / "folder.sav"));
}

TEST_F(SaveFileTest, NoBaseDirectoryIsAClearError)
{
    // Both calls below make their settings from the defaults, so they meet an empty base
    // directory. Raising keeps a relative path from being resolved against the process's working
    // directory.
    Settings::Default().baseDirectory.clear();
    try {
        SaveFile::Save("k", 1);
        FAIL() << "no error raised";
    } catch (const SaveFileError& error) {
        EXPECT_NE(std::string(error.what()).find("base directory"), std::string::npos) << error.what();
    }
    EXPECT_THROW(SaveFile::FileExists(), SaveFileError);
}

} // namespace
} // namespace engine::savefile
