// The start-up patch flow end to end: version check, announcements, forced update, catalog
// update, download prompts, completion and the guarded events.
#include "PatchFlowFixture.h"

#include "ScriptsGameCore/Common/ExceptionLogManager.h"
#include "engine/core/ObjectDocument.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/interpreter/Interpreter.h"
#include "engine/interpreter/ModuleMetadata.h"
#include "tools/ModuleSigner.h"

namespace GameCore::test {
namespace {

using engine::LogType;

// Most scenarios differ only in the remote bundle's size, the version record the server hands out
// and the handlers attached. Both helpers work on the server folder, and the build helper empties
// it, so a replaced record has to be written after building.
class PatchManagerTest : public PatchFlowFixture {
protected:
    // A shipped group and a remote one; the server's build changes the remote text.
    void BuildOldPackageAndNewServer(std::size_t remoteBytes = 1000)
    {
        WriteText(Sources() / "hello.txt", "hello");
        // Same size but different seeds: the two builds differ in the remote bundle's content,
        // while the shipped group is identical in both.
        RandomSource("old_level.bin", remoteBytes, 1);
        RandomSource("new_level.bin", remoteBytes, 2);
        // Patch versions 0 and 1 make the package 1.0.0 and the server 1.0.1, so a saved version
        // tells which record a run ended with. `BuildServer` sends its package half to an unused
        // folder, leaving the shipped package old.
        BuildPackage(Description(GameVersionJson("0"),
            Json::array({Group("base", false, Json::array({TextEntry("Assets/base/hello.txt", "hello.txt")})),
                Group("levels", true, Json::array({TextEntry("Assets/levels/one.bin", "old_level.bin")}))})));
        BuildServer(Description(GameVersionJson("1"),
            Json::array({Group("base", false, Json::array({TextEntry("Assets/base/hello.txt", "hello.txt")})),
                Group("levels", true, Json::array({TextEntry("Assets/levels/one.bin", "new_level.bin")}))})));
    }

    // Replaces the server's version record with `record` (a JSON text, or anything).
    void ServeVersionRecord(const std::string& text) const
    {
        // The folder name stays 1.0 even when the record inside names another bundle version,
        // because the installed package, which is 1.0, is the one asking for it.
        WriteText(Server() / kBuildTarget / "1.0" / "game_version.json", text);
    }
    void ServeVersionRecord(const Json& record) const { ServeVersionRecord(record.dump()); }
};

TEST_F(PatchManagerTest, AFullPatchUpdatesTheCatalogDownloadsAndCompletesThenASecondStartFindsEverythingCached)
{
    BuildOldPackageAndNewServer();
    Start();
    ASSERT_TRUE(RunUntilComplete());

    EXPECT_TRUE(Events().success);
    EXPECT_EQ(Events().error, std::nullopt);
    EXPECT_FALSE(Events().needReboot);
    // The screen is told the built-in version during this run although 1.0.1 is saved by its end;
    // the second start below then shows 1.0.1.
    EXPECT_EQ(Events().version, "1.0.0");
    // No prompt line appears because the 1000-byte source makes a bundle far below the size that
    // asks first.
    const std::vector<std::string> expected {
        "version 1.0.0", "status UpdatingCatalogs", "status UpdatingBundles", "status Completed", "complete"};
    EXPECT_EQ(Events().lines, expected);
    EXPECT_GT(Events().progressEvents, 0);
    EXPECT_TRUE(fs::exists(CachedCatalog()));
    EXPECT_TRUE(fs::exists(CachedHash()));
    EXPECT_FALSE(fs::exists(Locker()));
    EXPECT_FALSE(fs::exists(CachedCatalog().string() + ".bak"));
    const auto saved = GameVersion::CreateFromJson(ReadText(SavedVersion()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->fullVersion(), "1.0.1");
    EXPECT_EQ(Requests("levels.bundle"), 1);

    // Same folders, but a new engine and a new event recorder, so the event counters begin again
    // at zero while the server's request count goes on.
    Start();
    ASSERT_TRUE(RunUntilComplete());
    EXPECT_TRUE(Events().success);
    EXPECT_EQ(Events().version, "1.0.1");
    EXPECT_EQ(Events().progressEvents, 0) << "nothing left to download";
    // Still 1 over both starts, so the second one asked the server for no bundle.
    EXPECT_EQ(Requests("levels.bundle"), 1);
    EXPECT_TRUE(Logged(LogType::Log, "[PATCH] No catalog updates found"));
}

TEST_F(PatchManagerTest, ARemoteVersionRecordThatCannotBeHadLeavesTheFlowGoingWithoutIt)
{
    struct Case {
        const char* name;
        tools::ServerFault::Kind fault;
        // Used only by the rows with a status fault; the others pass 0.
        int status;
        const char* record; // nullptr: the built record
        const char* logged;
    };
    const std::vector<Case> cases {
        {"404", tools::ServerFault::Kind::Status, 404, nullptr, "HTTP Status Code: 404"},
        {"500", tools::ServerFault::Kind::Status, 500, nullptr, "HTTP Status Code: 500"},
        {"dropped mid-body", tools::ServerFault::Kind::Drop, 0, nullptr, "Error downloading file from "},
        {"not a record", tools::ServerFault::Kind::None, 0, "[1, 2", "Failed to parse GameVersion"},
        {"a record over the size bound", tools::ServerFault::Kind::None, 0, "huge", "Error downloading file from "},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        fs::remove_all(Persistent());
        BuildOldPackageAndNewServer();
        // Set for every row, so it also replaces the fault of the row before. The 10 is the number
        // of bytes sent before a drop, which cuts the record in the middle of its body.
        SetFault(row.fault, "game_version.json", 10, row.status);
        if (row.record) {
            // "huge" is a marker for 5 MiB of spaces (5 << 20 = 5,242,880 bytes). That row expects
            // the download error and not the parse error, so the size has to be refused before the
            // text is parsed.
            ServeVersionRecord(std::string(row.record) == "huge" ? std::string(5 << 20, ' ') : std::string(row.record));
        }
        Start();
        ASSERT_TRUE(RunUntilComplete());
        EXPECT_TRUE(Events().success);
        EXPECT_TRUE(LoggedContaining(row.logged));
        EXPECT_EQ(Events().forceUpdate, std::nullopt);
        // No remote record: the built-in one stays the saved one.
        const auto saved = GameVersion::CreateFromJson(ReadText(SavedVersion()));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->fullVersion(), "1.0.0");
    }
}

TEST_F(PatchManagerTest, APackageWithoutAReadableVersionRecordEndsInAFailedCompletion)
{
    struct Case {
        const char* name;
        std::optional<std::string> record; // none: the file is missing
        const char* error;
    };
    const std::vector<Case> cases {
        {"missing", std::nullopt, "The application package cannot be read: "},
        {"not a record", "[]", "The local version record cannot be read: "},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        fs::remove_all(Persistent());
        BuildOldPackageAndNewServer();
        // Taken from the finished package, so the rest of the content is intact and the record is
        // the only thing wrong.
        fs::remove(Package() / "game_version.json");
        if (row.record) {
            WriteText(Package() / "game_version.json", *row.record);
        }
        Start();
        ASSERT_TRUE(RunUntilComplete()) << "the run ends instead of waiting for ever";
        EXPECT_FALSE(Events().success);
        ASSERT_TRUE(Events().error);
        // `rfind` from position 0 is a starts-with test; the text after the prefix depends on the
        // cause.
        EXPECT_EQ(Events().error->rfind(row.error, 0), 0u) << *Events().error;
    }
}

TEST_F(PatchManagerTest, AForcedUpdateEndsTheRunWithThePrompt)
{
    struct Case {
        const char* name;
        const char* bundleVersion;
        int announcementVersion;
        bool prompted;
        std::optional<std::string> text;
    };
    const std::vector<Case> cases {
        {"with a new announcement: its text", "1.0", 2, true, "update now"},
        {"without an announcement: none", "1.0", 0, true, std::nullopt},
        {"a bundle version that is not a number: no forced update", "one", 0, false, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        fs::remove_all(Persistent());
        BuildOldPackageAndNewServer();
        Json record = GameVersionJson("1");
        // The served file stays under the 1.0 folder, so the flow still finds the record and only
        // then meets a bundle version it cannot read as a number.
        record["bundleVersion"] = row.bundleVersion;
        record["forceUpdate"] = true;
        record["announcementVersion"] = row.announcementVersion;
        record["announcement"] = Json::array({{{"language", "en"}, {"content", "update now"}}});
        ServeVersionRecord(record);
        Start();
        if (row.prompted) {
            // A forced update never completes the run, so waiting for completion would use up the
            // whole time limit. The 30 frames afterwards show that nothing follows the prompt.
            ASSERT_TRUE(RunUntil([this] { return Events().forceUpdate.has_value(); }));
            RunFrames(30);
            // `forceUpdate` is an optional inside an optional: the outer one says that the event
            // fired, the inner one is its text. The row without an announcement therefore expects
            // a fired event holding `nullopt`.
            EXPECT_EQ(*Events().forceUpdate, row.text);
            EXPECT_EQ(Events().completions, 0);
            EXPECT_EQ(Events().statuses.size(), 0u);
            // An announcement shown in the usual way would have stored "1.0.2" here for the first
            // row.
            EXPECT_EQ(engine::PlayerPrefs::GetString("lastAnnouncement"), "") << "not marked seen";
        } else {
            ASSERT_TRUE(RunUntilComplete());
            EXPECT_FALSE(Events().forceUpdate.has_value());
            EXPECT_TRUE(Events().success);
        }
    }
}

// A screen's announcement routine: two frames on screen.
engine::Task<void> ShowForTwoFrames(std::string text, std::vector<std::string>* shown)
{
    // The text is taken by value because the coroutine outlives the call that made it. `shown` is
    // only a pointer, so the vector has to live until the routine has run.
    shown->push_back(std::move(text));
    co_await engine::NextFrame();
    co_await engine::NextFrame();
}

TEST_F(PatchManagerTest, AnAnnouncementIsShownOnceForItsKey)
{
    struct Case {
        const char* name;
        const char* stored; // "lastAnnouncement" before the start
        const char* bundleVersion;
        int announcementVersion;
        const char* language;
        bool shown;
        const char* storedAfter;
    };
    // The stored key is the bundle version, a dot and the announcement number: "1.0" and 3 give
    // "1.0.3". The bundle version weighs first, so "1.1" with number 1 gives "1.1.1" and counts as
    // newer than "1.0.3" although its own number is lower.
    const std::vector<Case> cases {
        {"never seen", "", "1.0", 3, "en", true, "1.0.3"},
        {"seen already", "1.0.3", "1.0", 3, "en", false, "1.0.3"},
        {"a higher announcement number", "1.0.3", "1.0", 4, "en", true, "1.0.4"},
        {"a higher bundle version", "1.0.3", "1.1", 1, "en", true, "1.1.1"},
        {"announcement 0: none", "", "1.0", 0, "en", false, ""},
        {"no text for the locale: marked seen, not shown", "", "1.0", 3, "fr", false, "1.0.3"},
        {"a damaged stored key: not shown, flow goes on", "x.y", "1.0", 3, "en", false, "x.y"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        fs::remove_all(Persistent());
        BuildOldPackageAndNewServer();
        Json record = GameVersionJson("1");
        record["bundleVersion"] = row.bundleVersion;
        record["announcementVersion"] = row.announcementVersion;
        record["announcement"] = Json::array({{{"language", row.language}, {"content", "hello players"}}});
        ServeVersionRecord(record);
        std::vector<std::string> shown;
        engine::Ref<PatchManager> manager = Start();
        // The stored key and the handler go in after `Start`, which creates the engine and the
        // manager, and before the first tick, so both are in place when the flow reaches the
        // announcement.
        engine::PlayerPrefs::SetString("lastAnnouncement", row.stored);
        manager->OnShowAnnouncement.Add(
            [&shown](std::string text) { return ShowForTwoFrames(std::move(text), &shown); });
        ASSERT_TRUE(RunUntilComplete());
        EXPECT_EQ(shown, row.shown ? std::vector<std::string> {"hello players"} : std::vector<std::string> {});
        // Checked apart from `shown` because the two can differ: without a text for the locale the
        // key advances though nothing was displayed, and a damaged key is left as it was.
        EXPECT_EQ(engine::PlayerPrefs::GetString("lastAnnouncement"), row.storedAfter);
        EXPECT_TRUE(Events().success);
    }
}

engine::Task<void> ThrowingAnnouncement(std::string)
{
    // Waiting a frame first makes the exception come out of a resumed routine instead of out of
    // the handler's first step.
    co_await engine::NextFrame();
    throw std::runtime_error("announcement broke");
}

TEST_F(PatchManagerTest, AHandlerThatThrowsIsLoggedAndTheFlowGoesOn)
{
    BuildOldPackageAndNewServer();
    Json record = GameVersionJson("1");
    // Any number above 0 is new to a fresh install, so the announcement is due and the throwing
    // routine does run.
    record["announcementVersion"] = 1;
    record["announcement"] = Json::array({{{"language", "en"}, {"content", "hi"}}});
    ServeVersionRecord(record);
    engine::Ref<PatchManager> manager = Start();
    int laterHandler = 0;
    // The name passed here is the one expected at the end of the exception record. It is spelled
    // differently from the event, so the check proves that the connection's name is used.
    auto first = manager->OnPatchingStateChanged.Connect(
        [](EPatchingStatus) { throw std::runtime_error("screen broke"); }, "OnPatchStateChanged");
    auto second = manager->OnPatchingStateChanged.Connect([&laterHandler](EPatchingStatus) { ++laterHandler; });
    manager->OnShowAnnouncement.Add(&ThrowingAnnouncement);

    ASSERT_TRUE(RunUntilComplete());

    EXPECT_TRUE(Events().success) << "the flow went on as if the handlers had returned";
    const auto exceptions = Log().OfType(LogType::Exception);
    EXPECT_TRUE(std::any_of(exceptions.begin(), exceptions.end(),
        [](const gctest::LogEntry& entry) { return entry.condition.find(": screen broke") != std::string::npos; }));
    EXPECT_TRUE(LoggedContaining("announcement broke"));
    engine::Ref<ExceptionLogManager> exceptionLog = ExceptionLogManager::TryGetInstance(false);
    ASSERT_TRUE(exceptionLog);
    const auto& records = exceptionLog->ExceptionInfoCache().exceptionLogs;
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const ExceptionLog& entry) {
        // The recorded trace has to begin with the exception's message on a line of its own. The
        // version is the built-in 1.0.0, since the remote 1.0.1 is not saved until later.
        return entry.networkInterfaceName == "PatchManager.SafeInvoke.OnPatchStateChanged"
            && entry.stackTrace.rfind("screen broke\n", 0) == 0 && entry.appVersion == "1.0.0";
    })) << "recorded with the handler's name and the version the flow set";
    // The recorder subscribed before the throwing handler; the one after it is skipped each time.
    EXPECT_EQ(laterHandler, 0);
    EXPECT_EQ(Events().statuses.back(), EPatchingStatus::Completed);
}

TEST_F(PatchManagerTest, MoreThanAMebibyteAsksFirstAndACancelRestoresTheCatalogFromBefore)
{
    // 1536 KiB is one and a half mebibytes, and random bytes do not compress, so the bundle is
    // surely over the prompt limit.
    BuildOldPackageAndNewServer(1536 * 1024);
    engine::Ref<PatchManager> manager = Start();
    ASSERT_TRUE(RunUntil([this] { return Events().promptedBytes.has_value(); }));
    EXPECT_GT(*Events().promptedBytes, PatchManager::kMinimalDownloadSize);
    EXPECT_TRUE(fs::exists(Locker())) << "the update is guarded until the run ends";
    RunFrames(10);
    EXPECT_EQ(Events().completions, 0) << "the flow waits for the player";

    manager->CancelDownload();
    ASSERT_TRUE(RunUntilComplete());

    // Declining the download at the prompt counts as a successful run: the player goes on with the
    // content from before, and no error is reported.
    EXPECT_TRUE(Events().success);
    EXPECT_FALSE(Events().needReboot);
    EXPECT_FALSE(fs::exists(Locker()));
    EXPECT_FALSE(fs::exists(CachedCatalog())) << "no catalog was cached before the update";
    EXPECT_FALSE(fs::exists(CachedHash()));
    // The size shown in the prompt has to be known without fetching any part of the bundle.
    EXPECT_EQ(Requests("levels.bundle"), 0);
    const auto saved = GameVersion::CreateFromJson(ReadText(SavedVersion()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->fullVersion(), "1.0.0") << "a cancelled run does not save the remote record";
}

TEST_F(PatchManagerTest, ThePromptNeedsStrictlyMoreThanOneMebibyte)
{
    // Reads the file's size at each call, so it follows every rebuild in the loop below.
    const auto bundleSize
        = [this] { return static_cast<std::int64_t>(fs::file_size(Server() / kBuildTarget / "levels.bundle")); };
    // The two sizes on either side of the limit: 1,048,576 bytes must not prompt, 1,048,577 must.
    for (const std::int64_t missing : {PatchManager::kMinimalDownloadSize, PatchManager::kMinimalDownloadSize + 1}) {
        SCOPED_TRACE(missing);
        fs::remove_all(Persistent());
        // The bundle is its asset's bytes and a small index; the asset is sized until the bundle
        // is exactly `missing` bytes.
        std::int64_t source = missing;
        // Each round corrects the asset by the bundle's error. With an index of 100 bytes, for
        // example, an asset of 1,048,576 gives a bundle of 1,048,676, so the next asset is
        // 1,048,476 and the bundle fits. A further round covers an index whose own length changes
        // with the asset's size; once the bundle fits, the correction is 0 and the size stays.
        for (int attempt = 0; attempt < 4; ++attempt) {
            BuildOldPackageAndNewServer(static_cast<std::size_t>(source));
            source -= bundleSize() - missing;
        }
        // The last correction is not followed by a build, so the file itself is measured before
        // the test relies on it.
        ASSERT_EQ(bundleSize(), missing);
        Start();
        // One size stops at the prompt and the other runs to its end, so the wait accepts either.
        ASSERT_TRUE(RunUntil([this] { return Events().promptedBytes || Events().completions > 0; }));
        // Only the last digit differs between the two sizes: 6 gives "1,048,576" and 7 gives
        // "1,048,577".
        EXPECT_TRUE(
            Logged(LogType::Log, "[PATCH] Total size to download: 1,048,57" + std::to_string(missing % 10) + " Bytes"));
        if (missing > PatchManager::kMinimalDownloadSize) {
            EXPECT_EQ(Events().promptedBytes, missing);
        } else {
            EXPECT_FALSE(Events().promptedBytes) << "the download started at once";
            EXPECT_TRUE(Events().success);
        }
    }
}

TEST_F(PatchManagerTest, WithoutAPromptHandlerALargeDownloadStartsAtOnce)
{
    BuildOldPackageAndNewServer(1536 * 1024);
    // With the last argument false nobody subscribes to the prompts, so waiting for an answer
    // would hang the flow.
    Start(0, false, false);
    ASSERT_TRUE(RunUntilComplete());
    EXPECT_TRUE(Events().success);
    EXPECT_EQ(Requests("levels.bundle"), 1);
}

TEST_F(PatchManagerTest, ASecondStartDownloadNeverCompletesTwice)
{
    BuildOldPackageAndNewServer(1536 * 1024);
    engine::Ref<PatchManager> manager = Start();
    ASSERT_TRUE(RunUntil([this] { return Events().promptedBytes.has_value(); }));
    // Two calls without a frame in between, then a third after completion, cover both a double
    // press and a late one.
    manager->StartDownload();
    manager->StartDownload();
    ASSERT_TRUE(RunUntilComplete());
    manager->StartDownload();
    // Gives a wrongly started second download time to show up before the counts are checked.
    RunFrames(30);

    EXPECT_EQ(Events().completions, 1);
    EXPECT_EQ(CountLogged("[PATCH] patching completed: success=True, reboot=False"), 1);
    EXPECT_EQ(Requests("levels.bundle"), 1);
}

TEST_F(PatchManagerTest, DisableRemoteUpdateSkipsTheCatalogCheckButStillDownloadsWhatIsMissing)
{
    // The server now holds the new build's bundle, while the package's catalog, which this run
    // keeps, names the old one. The copy comes from the server half of the package build, which is
    // otherwise unused.
    BuildOldPackageAndNewServer();
    // The package's own remote bundle is what the server must hold now.
    fs::copy_file(Dir() / "unused_server" / kBuildTarget / "levels.bundle", Server() / kBuildTarget / "levels.bundle",
        fs::copy_options::overwrite_existing);
    Start(0, true);
    ASSERT_TRUE(RunUntilComplete());
    EXPECT_TRUE(Events().success);
    EXPECT_FALSE(Logged(LogType::Log, "[PATCH] Checking catalog updates..."));
    EXPECT_EQ(Requests("levels.bundle"), 1);
    // `UpdatingCatalogs` is missing from the list because the whole catalog step is skipped, while
    // the bundle step still runs.
    const std::vector<EPatchingStatus> expected {EPatchingStatus::UpdatingBundles, EPatchingStatus::Completed};
    EXPECT_EQ(Events().statuses, expected);
}

TEST_F(PatchManagerTest, ADestroyedManagerStopsItsFlowAndIsNeverCalledAgain)
{
    BuildOldPackageAndNewServer(1536 * 1024);
    SetFault(tools::ServerFault::Kind::Stall, "levels.bundle", 1000);
    engine::Ref<PatchManager> manager = Start(0, false, false);
    // Progress proves that the download has begun, and the stall after 1000 bytes keeps it
    // unfinished, so the manager is destroyed in the middle of it.
    ASSERT_TRUE(RunUntil([this] { return Events().progressEvents > 0; }));
    engine::Object::Destroy(manager->GetGameObject().Get());
    // The destruction takes effect within these frames; after that the reference tests false
    // although the variable still exists.
    RunFrames(5);
    EXPECT_FALSE(manager);
    ClearFault();
    // With the stall lifted, data could arrive for the destroyed manager; these frames would show
    // a completion if its flow were still alive.
    RunFrames(30);
    EXPECT_EQ(Events().completions, 0);
}

TEST_F(PatchManagerTest, CodeModulesLoadAfterThePatchAndOneThatFailsMakesTheRunFail)
{
    struct Case {
        const char* name;
        const char* module;
        // The text the metadata vouches for (nullptr: the module's own); "bad" writes no metadata.
        const char* vouched;
        bool success;
        const char* logged;
    };
    // The rows fail at different points: the second has well-formed metadata for another text, the
    // third is vouched for but raises an error when run, and the fourth has metadata that cannot
    // be read at all. A null `logged` means that no particular line is expected.
    const std::vector<Case> cases {
        {"a module its metadata names", "engine.Log('gameplay loaded')", nullptr, true,
            "LoadMetadataForAOTAssembly:Assets/Code/meta.txt. mode:SuperSet ret:OK"},
        {"a module the metadata does not vouch for", "engine.Log('changed')", "engine.Log('original')", false, nullptr},
        {"a module that fails when it runs", "error('broken module')", nullptr, false, "broken module"},
        {"metadata that is not metadata", "engine.Log('x')", "bad", false, "ret:BadFormat"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        fs::remove_all(Persistent());
        const std::string address = "Assets/Code/main.lua";
        WriteText(Sources() / "main.lua", row.module);
        // Falls back to the module's own text, so those rows get metadata that matches what is
        // shipped.
        const std::string vouched = row.vouched ? row.vouched : row.module;
        // The null check comes before the comparison because a `std::string` cannot be built from
        // a null pointer.
        WriteText(Sources() / "meta.txt",
            std::string(row.vouched ? row.vouched : "") == "bad"
                ? std::string("not metadata")
                // Signed with the key the deployment settings name, whose public half they trust.
                : tools::ModuleSigner::FromPemFile(tools::ModuleSigner::KeyFile({}))
                      .Sign(engine::interpreter::ModuleMetadata::Describe(
                          "Gameplay", {{address, vouched}}, engine::interpreter::Interpreter::HostApi())
                              .Serialize()));
        WriteText(Sources() / "hello.txt", "hello");
        // Both code files sit in the remote group, so they reach the player only through the
        // patch. The labels tell them apart: `aot_module` marks the metadata and `module` the
        // script.
        const Json groups
            = Json::array({Group("base", false, Json::array({TextEntry("Assets/base/hello.txt", "hello.txt")})),
                Group("code", true,
                    Json::array({TextEntry("Assets/Code/meta.txt", "meta.txt", Json::array({"aot_module"})),
                        TextEntry(address, "main.lua", Json::array({"module"}))}))});
        // The same groups go into both builds, so only the version record differs and the result
        // depends on the module alone.
        BuildPackage(Description(GameVersionJson("0"), groups));
        BuildServer(Description(GameVersionJson("1"), groups));
        Start();
        ASSERT_TRUE(RunUntilComplete());
        EXPECT_EQ(Events().success, row.success) << Events().error.value_or("");
        if (row.logged) {
            EXPECT_TRUE(LoggedContaining(row.logged));
        }
        if (!row.success) {
            ASSERT_TRUE(Events().error);
            EXPECT_FALSE(Events().error->empty());
        }
        // A refused or failing module must not stay registered either. `Start` makes a new engine
        // for each row, so a module loaded in an earlier row is not expected to be found here.
        EXPECT_EQ(engine::interpreter::Interpreter::Get().FindModule(address) != nullptr, row.success);
    }
}

TEST(LaunchSceneTest, TheLaunchSceneCarriesThePatchManagerWithItsSettings)
{
    // Declared before the engine so that it is destroyed after it; the engine works in this folder
    // until its own destructor has run.
    gctest::TempDir dir;
    engine::Engine engine(gctest::TestEngineOptions(dir.Path()));
    const Json scene = engine::json::Parse(engine::json::ReadFile(GC_LAUNCH_SCENE_FILE), "launch_scene.json");
    // As a template: its components exist without starting the flow.
    engine::Ref<engine::GameObject> root = engine::ObjectDocument::ReadTemplate(scene.at("objects").at(0));
    engine::Ref<PatchManager> manager = root->GetComponent<PatchManager>();
    ASSERT_TRUE(manager);
    // The fixture overwrites both fields at every start, so the other tests say nothing about the
    // values the scene ships with. The timeout is in seconds.
    EXPECT_FALSE(manager->disableRemoteUpdate);
    EXPECT_FLOAT_EQ(manager->downloadTimeout, 30.0f);
}

} // namespace
} // namespace GameCore::test
