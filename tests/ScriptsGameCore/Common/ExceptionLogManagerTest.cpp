/*
 * Turns log entries into cached exception records and checks them against the save file. Entries
 * arrive through the log hook or straight through ExceptionLogCallback; results are read from the
 * manager's cache and, past the manager, from the file on disk. Most tests register a null
 * uploader first, so that new records are not sent and stay in the cache. Destroying the manager's
 * object and asking for the singleton again plays the part of a new run, which loads what the
 * previous one saved.
 */
#include "ScriptsGameCore/Common/ExceptionLogManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/PlayerPrefs.h"
#include "engine/savefile/SaveFile.h"
#include "tests/ScriptsGameCore/Common/ExceptionLogFixture.h"

namespace GameCore::test {
namespace {

using ::testing::HasSubstr;

// The stackTrace field holds the condition, a line break and the trace, and this text also decides
// whether two exceptions are the same. The order is that of capture.
std::vector<std::string> Keys(const ExceptionLogInfo& info)
{
    std::vector<std::string> keys;
    for (const auto& record : info.exceptionLogs)
        keys.push_back(record.stackTrace);
    return keys;
}

// Reads the file itself instead of asking the manager, so that a cache that was never written out
// cannot pass for a saved one.
ExceptionLogInfo SavedInfo(const std::filesystem::path& file)
{
    return engine::json::FromJsonValue<ExceptionLogInfo>(engine::json::Parse(ReadText(file))["exceptions"]);
}

TEST_F(ExceptionLogTest, OnlyExceptionsAreRecordedOncePerRunAndSavedAtOnce)
{
    auto manager = Manager();
    manager->RegisterLogUploader(nullptr);
    engine::Log::Warning("a warning");
    engine::Log::Error("an error");
    // Even a failed assert that carries a trace is not recorded; only the Exception type counts.
    engine::Log::Write(engine::LogType::Assert, "an assert", "trace");
    LogException("Boom: first");
    LogException("Boom: first");
    LogException("Boom: second");

    EXPECT_EQ(Keys(manager->ExceptionInfoCache()),
        (std::vector<std::string> {"Boom: first\nat Game.Update ()", "Boom: second\nat Game.Update ()"}));
    // No save is requested anywhere in this test, so equal contents show that each capture writes
    // the file.
    EXPECT_EQ(Keys(SavedInfo(SaveFilePath())), Keys(manager->ExceptionInfoCache()));
    EXPECT_TRUE(_log.Contains(
        engine::LogType::Log, "ExceptionLoggerManager, new error collected: Boom: first\nat Game.Update ()"));
}

TEST_F(ExceptionLogTest, TracesAreCutAtTheFirstInnerTraceMarker)
{
    auto manager = Manager();
    manager->RegisterLogUploader(nullptr);
    const std::string marker(ExceptionLogManager::kEndOfInnerTrace);
    LogException("E", "at A ()\n" + marker + "\nat B ()\n" + marker + "\nat C ()");
    // Differs from the first trace only after the marker. The cut happens before the comparison,
    // so both become "E\nat A ()\n" and only one record remains.
    LogException("E", "at A ()\n" + marker + "\nat Other ()");
    EXPECT_EQ(Keys(manager->ExceptionInfoCache()), std::vector<std::string> {"E\nat A ()\n"});
}

TEST_F(ExceptionLogTest, RecordsCarryTheReporterFieldsAndTheRunsOwn)
{
    // The userId of the records comes from this preference.
    engine::PlayerPrefs::SetString("shortUID", "u-42");
    auto manager = Manager();
    manager->RegisterLogUploader(nullptr);
    manager->SetGameFullVersion("1.2.3 (45)");
    struct Case {
        const char* name;
        std::function<void()> report;
        std::string tag;
        float latency;
    };
    // The hook has no tag or latency to give, which is recorded as "" and -1. A latency of 0 is a
    // real value and stays 0, while NaN becomes -1: JSON has no such number, and a record holding
    // it would not even equal itself.
    const Case cases[] = {
        {"log hook", [] { LogException("hook"); }, "", -1.0f},
        {"support form",
            [&] {
                manager->ExceptionLogCallback(
                    "form", "detail", engine::LogType::Exception, "Patch.SupportView", "", "", 0.0f);
            },
            "Patch.SupportView", 0.0f},
        {"latency that is no number",
            [&] { manager->ExceptionLogCallback("nan", "t", engine::LogType::Exception, "x", "d", "r", NAN); }, "x",
            -1.0f},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        cases[i].report();
        const auto& logs = manager->ExceptionInfoCache().exceptionLogs;
        // The cases share one manager, so the cache grows by one each round. Their texts differ,
        // or the duplicate check would drop them.
        ASSERT_EQ(logs.size(), i + 1);
        const ExceptionLog& record = logs.back();
        EXPECT_EQ(record.networkInterfaceName, cases[i].tag);
        EXPECT_EQ(record.xLatency, cases[i].latency);
        EXPECT_EQ(record.appVersion, "1.2.3 (45)");
        EXPECT_EQ(record.userId, "u-42");
        EXPECT_EQ(record.platform, "LinuxPlayer");
        EXPECT_EQ(record.deviceModel, "Test Device");
        EXPECT_EQ(record.happenOnDataVersion, 1);
        EXPECT_GT(record.timestamp, 1700000000);
    }
    // The save file stays readable whatever the reporter passed.
    EXPECT_EQ(SavedInfo(SaveFilePath()).exceptionLogs, manager->ExceptionInfoCache().exceptionLogs);
}

TEST_F(ExceptionLogTest, ANewRunRecordsAnExceptionAgainThatIsStillCached)
{
    auto first = Manager();
    first->RegisterLogUploader(nullptr);
    LogException("Boom");
    // Ends the first run. The next Manager call creates a new object that loads the saved record
    // and raises the data version from 1 to 2.
    engine::Object::DestroyImmediate(first->GetGameObject().Get());

    auto second = Manager();
    second->RegisterLogUploader(nullptr);
    EXPECT_EQ(second->ExceptionInfoCache().dataVersion, 2);
    LogException("Boom");
    // Repeats are judged within a run only: the loaded record does not block the first "Boom", but
    // that one blocks the second. One old and one new record make two.
    LogException("Boom");
    const auto& logs = second->ExceptionInfoCache().exceptionLogs;
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0].happenOnDataVersion, 1);
    EXPECT_EQ(logs[1].happenOnDataVersion, 2);
}

TEST_F(ExceptionLogTest, ADamagedSaveFileIsDeletedAndAFreshCacheUsed)
{
    struct Case {
        const char* name;
        std::string content;
    };
    // The length 13 takes in the literal's closing zero byte. The third case is valid JSON and
    // fails only when converted, as its timestamp is text; its dataVersion of 3 is dropped too, so
    // the count restarts at 1.
    const Case cases[] = {
        {"not JSON", std::string("\x1f\x8b garbage \xff", 13)},
        {"no key", R"({"other":1})"},
        {"record of the wrong shape", R"({"exceptions":{"exceptionLogs":[{"timestamp":"soon"}],"dataVersion":3}})"},
        {"truncated", R"({"exceptions":{"exceptionLogs":[{"timest)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the manager exists, because the file is loaded when the manager is
        // created. The destroy at the end of the round lets the next case load its own file.
        WriteText(SaveFilePath(), c.content);
        auto manager = Manager();
        manager->RegisterLogUploader(nullptr);
        EXPECT_FALSE(std::filesystem::exists(SaveFilePath()));
        EXPECT_TRUE(manager->ExceptionInfoCache().exceptionLogs.empty());
        EXPECT_EQ(manager->ExceptionInfoCache().dataVersion, 1);
        LogException("after the damage");
        EXPECT_EQ(SavedInfo(SaveFilePath()).exceptionLogs.size(), 1u);
        engine::Object::DestroyImmediate(manager->GetGameObject().Get());
    }
}

TEST_F(ExceptionLogTest, ASaveThatFailsStaysInsideTheCapture)
{
    auto manager = Manager();
    manager->RegisterLogUploader(nullptr);
    // A folder where the file should be: every save fails.
    std::filesystem::create_directories(SaveFilePath());
    // An error escaping from the save would reach whoever logged the exception. The record stays
    // in the cache and exactly one warning tells of the failure.
    EXPECT_NO_THROW(engine::Log::Exception(std::runtime_error("disk trouble")));
    EXPECT_EQ(manager->ExceptionInfoCache().exceptionLogs.size(), 1u);
    auto warnings = _log.OfType(engine::LogType::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0].condition, HasSubstr("could not be saved"));
}

TEST_F(ExceptionLogTest, NothingIsRecordedOnceTheApplicationQuits)
{
    auto manager = Manager();
    manager->RegisterLogUploader(nullptr);
    _engine->Quit();
    LogException("late");
    EXPECT_TRUE(manager->ExceptionInfoCache().exceptionLogs.empty());
}

TEST_F(ExceptionLogTest, TheTestExceptionIsThrown)
{
    auto manager = Manager();
    try {
        manager->TestThrowException();
        // FAIL leaves the test at once, so a call that returns normally cannot pass unnoticed.
        FAIL() << "nothing thrown";
    } catch (const engine::TracedError& error) {
        EXPECT_STREQ(error.what(), "This is a test exception for ExceptionLogManager.");
    }
}

TEST_F(ExceptionLogTest, DeleteLogFileEmptiesTheCacheAndRemovesTheFile)
{
    auto manager = Manager();
    manager->RegisterLogUploader(nullptr);
    LogException("x");
    manager->DeleteLogFile();
    EXPECT_TRUE(manager->ExceptionInfoCache().exceptionLogs.empty());
    EXPECT_FALSE(std::filesystem::exists(SaveFilePath()));
}

} // namespace
} // namespace GameCore::test
