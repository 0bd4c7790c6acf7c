// The per-user event log file: held records, the merge (order, renumbering, batches, version
// switch), the deletion of uploaded events, and damaged or unsafe input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AnalyticsTestSupport.h"
#include "engine/core/CultureInfo.h"
#include "engine/core/Uuid.h"

namespace GameCore::test {
namespace {

namespace fs = std::filesystem;
using engine::LogType;
using engine::json::Json;

// Passed to the manager as text by StartUser but expected as a number in the file.
constexpr std::int64_t kRegistTime = 1734500000;

// One event as the file stores it. params holds JSON as a string, not as a nested object. The s3
// id is usually given without a position, which the merge then appends.
Json Record(const std::string& s3, std::int64_t ts, int seq = 1, const std::string& name = "level_start")
{
    return Json {{"event_id", engine::Uuid::NewHex()}, {"s3_event_id", s3}, {"event_name", name}, {"client_ts_ms", ts},
        {"seq", seq}, {"params", "{}"}};
}

// A whole file: one header for the user and version, followed by the events. Because the version
// stands in the header, it applies to all events in the list.
Json Log(const std::string& version, const std::vector<Json>& events)
{
    return Json {{"user_id", "U42"}, {"test_account", "false"}, {"regist_time", kRegistTime}, {"version", version},
        {"session_id", 1700000000}, {"device_lang", "en-US"}, {"player_lang", ""}, {"events", events}};
}

// `count` events of the given version, stamped long ago in order.
Json OldLog(const std::string& version, int count)
{
    std::vector<Json> events;
    for (int i = 0; i < count; ++i)
        events.push_back(Record("U42_" + std::to_string(1000 + i), 1000 + i, i + 1, "old_" + std::to_string(i)));
    return Log(version, events);
}

// Names in file order, which lets a test check both content and sorting at once. A missing field
// throws and so fails the test.
std::vector<std::string> Names(const Json& log)
{
    std::vector<std::string> names;
    for (const auto& event : log.at("events"))
        names.push_back(event.at("event_name").get<std::string>());
    return names;
}

// Runs the manager against a real file in a temporary folder. Tests put a file in place, log
// events that are held in memory, and merge the two either by reaching the write count or through
// RunMerge, which returns null unless the merge failed. With true it skips the write when nothing
// is held; with false it rewrites the file anyway.
class EventLogTest : public AnalyticsTest {
protected:
    // A phone build whose user is known: the app-analytics service is not ready (no frame yet), so
    // events are only held for it, and the event log gets every one.
    AnalyticsManager& StartUser(const std::string& shortUID = "U42")
    {
        AnalyticsManager& manager = StartManager(WithUser(shortUID), false);
        manager.UpdateUserProperty(shortUID, false, std::to_string(kRegistTime), true);
        return manager;
    }
    void LogEvents(AnalyticsManager& manager, int count, const std::string& prefix = "new_")
    {
        for (int i = 0; i < count; ++i)
            manager.LogEvent(prefix + std::to_string(i));
    }
};

// Without an id there is no file name to write to. The event is dropped silently, and the merge
// reports a warning but does not count as failed.
TEST_F(EventLogTest, NoShortUserIdHoldsNothingAndTheMergeOnlyWarns)
{
    AnalyticsManager& manager = StartManager({}, false);
    // The unchanged number of log entries shows that the event was not stored, since storing one
    // writes a log line.
    const std::size_t entries = log.entries.size();
    manager.UpdateCustomEventData("level_start", {});
    EXPECT_EQ(log.entries.size(), entries);
    EXPECT_EQ(RunMerge(false), nullptr);
    EXPECT_TRUE(
        log.Contains(LogType::Warning, "CheckFileWriteAllText: shortUID is null or empty, cannot write event data."));
    EXPECT_TRUE(fs::is_empty(Persistent()) || !fs::exists(EventLogFile()));
}

// Starting a user is enough to create the file. Its raw text is checked before parsing, because
// indentation and field order are lost once it is parsed.
TEST_F(EventLogTest, TheFirstFileHoldsTheUserAndNoEvents)
{
    StartUser();
    ASSERT_TRUE(fs::exists(EventLogFile()));
    const std::string text = engine::json::ReadFile(EventLogFile());
    EXPECT_EQ(
        text.rfind(
            "{\n    \"user_id\": \"U42\",\n    \"test_account\": \"false\",\n    \"regist_time\": 1734500000,", 0),
        0u)
        << "indented, fields in their declared order";
    const Json file = Json::parse(text);
    EXPECT_EQ(file["version"], "1.3.0");
    EXPECT_EQ(file["device_lang"], engine::CultureInfo::CurrentCultureName());
    EXPECT_GT(file["session_id"].get<std::int64_t>(), 0);
    EXPECT_TRUE(file["events"].empty());
    EXPECT_TRUE(log.Contains(LogType::Log, "Created new custom event data file at: " + EventLogFile().string()));
}

// An s3 id is made of the user, the event's own timestamp and its position padded to three digits,
// so the first event ends in _001.
TEST_F(EventLogTest, HeldRecordsCarryTheirIdsAndPositions)
{
    AnalyticsManager& manager = StartUser();
    manager.LogEvent("level_start", {{"level", 3}, {"mode", "hard"}});
    manager.LogEvent("level_end");
    EXPECT_TRUE(
        log.Contains(LogType::Log, R"(Stored custom event: level_start, Parameters: {"level":3,"mode":"hard"})"));
    ASSERT_EQ(RunMerge(true), nullptr);
    const Json file = ReadEventLog();
    ASSERT_EQ(file["events"].size(), 2u);
    const Json& first = file["events"][0];
    EXPECT_EQ(first["event_id"].get<std::string>().size(), 32u);
    EXPECT_NE(first["event_id"], file["events"][1]["event_id"]);
    EXPECT_EQ(first["params"], R"({"level":3,"mode":"hard"})");
    const std::string s3 = first["s3_event_id"];
    EXPECT_EQ(s3, "U42_" + std::to_string(first["client_ts_ms"].get<std::int64_t>()) + "_001");
    EXPECT_EQ(file["events"][1]["seq"], 2);
}

// 25 events in the file and 10 held: one merge writes 35 in time order and makes a batch of the
// first 10. The first trigger lowers the write count to 9 (one below the batch size).
TEST_F(EventLogTest, AFullHoldMergesSortsRenumbersAndMakesABatch)
{
    // The hold must be full at the tenth event, so nine events may not trigger anything.
    AnalyticsManager& manager = StartUser();
    std::vector<Json> events = OldLog("1.3.0", 25)["events"];
    events.push_back(Record("U42_9999999999", 9999999999, 26, "future")); // after every new event
    // Moves old_3 behind later events; the merge has to bring it back to index 3.
    std::swap(events[3], events[20]); // the file is not in order
    WriteEventLog(Log("1.3.0", events));
    EXPECT_EQ(manager.GetStoredCustomEventData(), "") << "no batch yet";

    LogEvents(manager, 9);
    EXPECT_EQ(CountStartingWith("Max write count reached"), 0);
    // The tenth event triggers the merge. The write count is not below the batch size of 10 and is
    // lowered to 9, with one warning.
    LogEvents(manager, 1, "last_");
    EXPECT_TRUE(log.Contains(
        LogType::Warning, "Max write count exceeds or equals upload event count, resetting to upload event count."));
    EXPECT_TRUE(log.Contains(LogType::Log, "Max write count reached, writing to file."));

    const Json file = ReadEventLog();
    // 25 old events, the future one and 10 new ones make 36. The old ones fill indices 0 to 24,
    // the new ones start at 25, and the future one comes last.
    ASSERT_EQ(file["events"].size(), 36u);
    for (std::size_t i = 0; i < 36; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(file["events"][i]["seq"], static_cast<int>(i + 1));
        if (i > 0) {
            EXPECT_LE(file["events"][i - 1]["client_ts_ms"], file["events"][i]["client_ts_ms"]);
        }
    }
    EXPECT_EQ(file["events"][0]["s3_event_id"], "U42_1000_001");
    EXPECT_EQ(file["events"][3]["event_name"], "old_3");
    EXPECT_EQ(file["events"][25]["event_name"], "new_0");
    EXPECT_EQ(file["events"][35]["event_name"], "future");
    EXPECT_TRUE(log.Contains(LogType::Log, "Wrote 36 custom events to file at: " + EventLogFile().string()));

    const std::optional<std::string> batch = manager.GetStoredCustomEventData();
    ASSERT_TRUE(batch && !batch->empty());
    const Json parsed = Json::parse(*batch);
    // The batch is a copy of the first ten events with their new positions; they remain in the
    // file until they are deleted. Index 9 was stamped 1009 and is tenth, hence U42_1009_010.
    ASSERT_EQ(parsed["events"].size(), 10u);
    EXPECT_EQ(parsed["events"][9]["s3_event_id"], "U42_1009_010");
    EXPECT_EQ(*batch, engine::json::WritePretty(parsed)) << "indented JSON";

    // Eight held events stay below the lowered count, so the file still has 36. The ninth triggers
    // a merge, giving 36 + 9 = 45, and the warning is not repeated.
    LogEvents(manager, 8, "more_");
    EXPECT_EQ(ReadEventLog()["events"].size(), 36u);
    LogEvents(manager, 1, "ninth_");
    EXPECT_EQ(ReadEventLog()["events"].size(), 45u) << "the next merge comes after 9 held records";
    EXPECT_EQ(CountStartingWith("Max write count exceeds"), 1);
}

// With the current version, 2 + 1 = 3 events make no batch while 12 do. After ten of those are
// deleted, a merge of the remaining 2 makes no batch and must not clear the earlier one either.
TEST_F(EventLogTest, ASmallFileMakesNoBatchAndKeepsThePreviousOne)
{
    AnalyticsManager& manager = StartUser();
    WriteEventLog(OldLog("1.3.0", 2));
    manager.LogEvent("one");
    ASSERT_EQ(RunMerge(true), nullptr);
    EXPECT_EQ(ReadEventLog()["events"].size(), 3u);
    EXPECT_EQ(manager.GetStoredCustomEventData(), "");

    WriteEventLog(OldLog("1.3.0", 12));
    ASSERT_EQ(RunMerge(false), nullptr);
    const std::string batch = *manager.GetStoredCustomEventData();
    manager.DeleteCustomEventData(10);
    ASSERT_EQ(RunMerge(false), nullptr);
    EXPECT_EQ(ReadEventLog()["events"].size(), 2u);
    EXPECT_EQ(manager.GetStoredCustomEventData(), batch) << "the batch stays until a merge replaces it";
}

// A file has a single version field, so adding new events would put old and new under the same
// version. The old events therefore go into a batch first, even though 4 is fewer than ten, and
// the new event stays in memory.
TEST_F(EventLogTest, AnOlderVersionIsUploadedBeforeNewEventsAreMerged)
{
    AnalyticsManager& manager = StartUser();
    WriteEventLog(OldLog("1.2.0", 4));
    const std::string before = engine::json::ReadFile(EventLogFile());
    manager.LogEvent("new_event");
    ASSERT_EQ(RunMerge(true), nullptr);
    EXPECT_EQ(engine::json::ReadFile(EventLogFile()), before) << "nothing written";
    const Json batch = Json::parse(*manager.GetStoredCustomEventData());
    EXPECT_EQ(batch["version"], "1.2.0");
    EXPECT_EQ(Names(batch), (std::vector<std::string> {"old_0", "old_1", "old_2", "old_3"}));

    // Emptying the file ends the wait: the next merge writes the held event under the current
    // version.
    manager.DeleteCustomEventData(4);
    EXPECT_TRUE(log.Contains(LogType::Log, "DeleteEventData: removed 4 events. Remaining events: 0"));
    ASSERT_EQ(RunMerge(true), nullptr);
    const Json file = ReadEventLog();
    EXPECT_EQ(file["version"], "1.3.0");
    EXPECT_EQ(Names(file), std::vector<std::string> {"new_event"}) << "the held record waited";
}

// The merge keeps the first two parts of an id separated by underscores and appends the position.
// An id without a position gains one, an old position is replaced, and U_42_1734500000 in second
// place becomes U_42_002.
TEST_F(EventLogTest, RenumberingKeepsTheFirstPartOfEachId)
{
    StartUser();
    struct Case {
        const char* id;
        const char* renumbered;
    };
    const Case cases[] = {
        {"U42_1734500000", "U42_1734500000_001"},
        {"U_42_1734500000", "U_42_002"},
        {"U42_1734500000_999", "U42_1734500000_003"},
    };
    std::vector<Json> events;
    // Timestamps 100, 101 and 102 keep the cases in positions 1 to 3 after sorting. The filler
    // events use 203 to 210, and the last one, at 5000, lands in position 12.
    for (const Case& c : cases)
        events.push_back(Record(c.id, 100 + static_cast<int>(events.size())));
    for (int i = static_cast<int>(events.size()); i < 11; ++i)
        events.push_back(Record("U42_" + std::to_string(200 + i), 200 + i));
    events.push_back(Record("U42_1734500000_001", 5000)); // position 12
    WriteEventLog(Log("1.3.0", events));

    ASSERT_EQ(RunMerge(false), nullptr);
    const Json first = ReadEventLog();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].id);
        EXPECT_EQ(first["events"][i]["s3_event_id"], cases[i].renumbered);
    }
    EXPECT_EQ(first["events"][11]["s3_event_id"], "U42_1734500000_012");
    // The positions are already correct, so a second merge must leave the content as it is.
    ASSERT_EQ(RunMerge(false), nullptr);
    EXPECT_EQ(ReadEventLog(), first) << "renumbering a renumbered log changes nothing";
}

// Three digits are a minimum width, not a limit: index 998 gets 999 and index 999 gets 1000, with
// nothing cut off.
TEST_F(EventLogTest, PositionsPastNineHundredNinetyNineGrowADigit)
{
    StartUser();
    WriteEventLog(OldLog("1.3.0", 1000));
    ASSERT_EQ(RunMerge(false), nullptr);
    const Json file = ReadEventLog();
    EXPECT_EQ(file["events"][998]["s3_event_id"], "U42_1998_999");
    EXPECT_EQ(file["events"][999]["s3_event_id"], "U42_1999_1000");
}

// The stored order tells whether the file was rewritten. The first call finds nothing held and
// leaves late before early; the second sorts and renumbers all the same.
TEST_F(EventLogTest, ForcedAndUnforcedMergesWithNothingHeld)
{
    StartUser();
    std::vector<Json> events {Record("U42_20", 20, 1, "late"), Record("U42_10", 10, 2, "early")};
    WriteEventLog(Log("1.3.0", events));
    ASSERT_EQ(RunMerge(true), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Log, "No stored custom events to write, skipping file write."));
    EXPECT_EQ(Names(ReadEventLog()), (std::vector<std::string> {"late", "early"}));
    ASSERT_EQ(RunMerge(false), nullptr);
    EXPECT_EQ(Names(ReadEventLog()), (std::vector<std::string> {"early", "late"}));
    EXPECT_EQ(ReadEventLog()["events"][0]["s3_event_id"], "U42_10_001");
}

// The count is limited to what exists: 50 removes all 12, while 0 and -3 remove none. After
// removing 5 of 12 the first event left is old_5.
TEST_F(EventLogTest, DeletionRemovesFromTheFront)
{
    AnalyticsManager& manager = StartUser();
    struct Case {
        int fileEvents;
        int removeCount;
        std::size_t left;
    };
    const Case cases[] = {{12, 50, 0}, {12, 5, 7}, {12, 0, 12}, {12, -3, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removeCount);
        WriteEventLog(OldLog("1.3.0", c.fileEvents));
        manager.DeleteCustomEventData(c.removeCount);
        const Json file = ReadEventLog();
        ASSERT_EQ(file["events"].size(), c.left);
        if (c.left > 0) {
            EXPECT_EQ(file["events"][0]["event_name"], "old_" + std::to_string(c.fileEvents - c.left));
        }
    }
    // Reports the number really removed, 12, and not the 50 asked for.
    EXPECT_TRUE(log.Contains(LogType::Log, "DeleteEventData: removed 12 events. Remaining events: 0"));
}

// Deletion creates a missing file before it looks at the count, so even a count of 0 leaves a
// valid, empty log behind.
TEST_F(EventLogTest, DeletingNothingStillMakesAMissingFile)
{
    AnalyticsManager& manager = StartUser();
    fs::remove(EventLogFile());
    manager.DeleteCustomEventData(0);
    ASSERT_TRUE(fs::exists(EventLogFile()));
    EXPECT_TRUE(ReadEventLog()["events"].empty());
}

TEST_F(EventLogTest, ADamagedFileIsSetAsideAndANewOneStarted)
{
    AnalyticsManager& manager = StartUser();
    struct Case {
        const char* name;
        std::string text;
    };
    // Each text is either not JSON or JSON of the wrong shape. The binary case passes its length
    // of 3, because a string built from the literal alone would end at the leading zero byte.
    const Case cases[] = {
        {"torn", R"({"user_id": "U42", "events": [{"event_id": "a)"},
        {"not a record", "[1, 2, 3]"},
        {"wrong types", R"({"user_id": "U42", "events": "many"})"},
        {"empty", ""},
        {"null", "null"},
        {"binary", std::string("\x00\xff\xfe", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(EventLogFile(), c.text);
        manager.LogEvent("kept");
        ASSERT_EQ(RunMerge(true), nullptr);
        // The bad content is preserved unchanged beside the file. Every round uses the same name,
        // so a later damaged file replaces the one set aside before.
        fs::path aside = EventLogFile();
        aside += ".corrupt";
        ASSERT_TRUE(fs::exists(aside));
        EXPECT_EQ(engine::json::ReadFile(aside), c.text);
        const Json file = ReadEventLog();
        EXPECT_EQ(file["user_id"], "U42");
        EXPECT_EQ(Names(file), std::vector<std::string> {"kept"}) << "the held record is not lost";
    }
    EXPECT_EQ(CountStartingWith("The event log file "), static_cast<int>(std::size(cases)));
}

// Text that cannot be parsed is an error and the file disappears from its place. The text null
// does parse but holds no record, so it gets its own warning. In both cases nothing is deleted.
TEST_F(EventLogTest, DeletingFromADamagedFileLogsAndSetsItAside)
{
    AnalyticsManager& manager = StartUser();
    WriteText(EventLogFile(), "{ torn");
    manager.DeleteCustomEventData(3);
    EXPECT_EQ(CountStartingWith("DeleteEventData: error while updating event log file. Path: " + EventLogFile().string()
                  + " Exception: "),
        1);
    EXPECT_FALSE(fs::exists(EventLogFile()));

    WriteText(EventLogFile(), "null");
    manager.DeleteCustomEventData(3);
    EXPECT_TRUE(
        log.Contains(LogType::Warning, "DeleteEventData: failed to parse event data JSON, eventDataList is null."));
    manager.DeleteCustomEventData(3);
    EXPECT_TRUE(ReadEventLog()["events"].empty()) << "a new file was started";
}

// Held events may be dropped only after a successful write. The failure is visible in the result
// of the task, and later attempts must still find the events.
TEST_F(EventLogTest, AFailedMergeKeepsTheHeldRecordsAndFailsItsTask)
{
    AnalyticsManager& manager = StartUser();
    fs::remove(EventLogFile());
    fs::create_directories(EventLogFile()); // a folder where the file belongs: unreadable
    manager.LogEvent("kept");
    EXPECT_NE(RunMerge(true), nullptr);
    // Brings the held events to ten, the number at which the first automatic merge runs; it fails
    // on the same folder, and logging events carries on.
    LogEvents(manager, 9);
    EXPECT_EQ(CountStartingWith("Error in CheckFileWriteAllText: "), 1);

    // Removes the folder, which is empty, so that a file can take its place. All ten events,
    // including the first, are then written.
    fs::remove(EventLogFile());
    ASSERT_EQ(RunMerge(true), nullptr);
    EXPECT_EQ(ReadEventLog()["events"].size(), 10u);
}

// The short user id names a file, so an id that is not a plain name never reaches the disk.
TEST_F(EventLogTest, AShortUserIdThatIsNoPlainNameTouchesNoFile)
{
    const char* unsafe[] = {"../escape", "a/b", "..", "U42\\x", "name with space", "x:y"};
    for (const char* id : unsafe) {
        SCOPED_TRACE(id);
        // Ends the previous engine and clears the log, so that the warning found below belongs to
        // this id.
        engine.reset();
        log.entries.clear();
        AnalyticsManager& manager = StartUser(id);
        manager.LogEvent("level_start");
        manager.DeleteCustomEventData(1);
        EXPECT_EQ(RunMerge(false), nullptr);
        EXPECT_TRUE(log.Contains(LogType::Warning,
            "The short user id is not a plain name (letters, digits, '_' or '-', at most 64); the event log file is "
            "not "
            "touched."));
        EXPECT_TRUE(StoredEvents().empty());
        // Walks the whole temporary folder, because an id with path parts could put the file
        // somewhere other than the expected place.
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
            EXPECT_EQ(entry.path().string().find("_event_log.json"), std::string::npos) << entry.path();
    }
    engine.reset();
    // Exactly 64 characters is still accepted.
    StartUser(std::string(64, 'a'));
    EXPECT_TRUE(fs::exists(EventLogFile(std::string(64, 'a'))));
}

// Held records live in memory only: pausing or quitting writes them.
TEST_F(EventLogTest, PauseAndQuitMergeTheHeldRecords)
{
    AnalyticsManager& manager = StartUser();
    manager.LogEvent("before_pause");
    // Pausing first logs game_background and then merges, so that event is in the file too, after
    // the one logged earlier.
    engine->SetPaused(true);
    EXPECT_EQ(Names(ReadEventLog()), (std::vector<std::string> {"before_pause", "game_background"}));
    engine->SetPaused(false);
    manager.LogEvent("before_quit");
    // Quitting merges as well. The events of the pause are already in the file and appear only
    // once.
    engine->Quit();
    EXPECT_EQ(Names(ReadEventLog()), (std::vector<std::string> {"before_pause", "game_background", "before_quit"}));
}

} // namespace
} // namespace GameCore::test
