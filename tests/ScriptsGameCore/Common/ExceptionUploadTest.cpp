/*
 * Runs uploads of the exception cache against the local game server and checks what is sent and
 * which records survive. Records enter through the log, the uploader posts the cache, and the
 * reply's code decides whether the sent records are removed. Tests that register a null uploader
 * stop the upload per record, so that they can start each one themselves. Uploads finish only
 * while the engine is being ticked, which the fixture's waits do. Two derived fixtures point the
 * RPC at ports where no answer comes.
 */
#include "ScriptsGameCore/Common/DefaultExceptionLogUploader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/savefile/SaveFile.h"
#include "tests/ScriptsGameCore/Common/ExceptionLogFixture.h"
#include "tests/support/SilentListener.h"

namespace GameCore::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Compares the whole text of an entry, not a part of it, so a different exception count in a line
// makes it a different line.
int CountLines(const LogRecorder& log, const std::string& text)
{
    int count = 0;
    for (const auto& entry : log.entries)
        count += entry.condition == text ? 1 : 0;
    return count;
}

TEST_F(ExceptionLogTest, AnUploadPostsTheWholeCacheAsTheRpcExpectsIt)
{
    auto manager = Manager();
    manager->RegisterLogUploader(nullptr);
    LogException("A");
    LogException("B");
    // Code 1 refuses the records. They stay in the cache, which can then be compared with the body
    // that was sent.
    _server.Answer(200, R"({"message":"later","code":1,"timestamp":5})");
    EXPECT_EQ(UploadOnce(), "");

    auto calls = _server.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, "/v2/rpc/report_client_exception");
    EXPECT_EQ(calls[0].query, "unwrap");
    EXPECT_EQ(calls[0].contentType, "application/json");
    EXPECT_EQ(calls[0].authorization, kAuth);
    const auto& logs = manager->ExceptionInfoCache().exceptionLogs;
    EXPECT_EQ(calls[0].body, "{\"exceptionLogs\":" + engine::json::WriteCompact(engine::json::ToJsonValue(logs)) + "}");
    auto sent = engine::json::Parse(calls[0].body)["exceptionLogs"];
    ASSERT_EQ(sent.size(), 2u);
    std::vector<std::string> fields;
    // The order of the keys is checked as well as their names, so reordering the fields of the
    // record breaks this test.
    for (const auto& [key, value] : sent[0].items())
        fields.push_back(key);
    EXPECT_EQ(fields,
        (std::vector<std::string> {"timestamp", "stackTrace", "appVersion", "userId", "platform", "deviceModel",
            "happenOnDataVersion", "networkInterfaceName", "xDeviceId", "xRequestId", "xLatency"}));
    EXPECT_TRUE(_log.Contains(engine::LogType::Log, "UploadErrorLogToServer, exception count: 2"));
    EXPECT_TRUE(_log.Contains(
        engine::LogType::Log, "report_client_exception, response:{\"message\":\"later\",\"code\":1,\"timestamp\":5}"));

    // The credential goes only into the request header.
    for (const auto& entry : _log.entries) {
        EXPECT_THAT(entry.condition, Not(HasSubstr("dGVzdGtleTp0ZXN0LXBhc3N3b3JkMTIz")));
        EXPECT_THAT(entry.stackTrace, Not(HasSubstr("dGVzdGtleTp0ZXN0LXBhc3N3b3JkMTIz")));
    }
    EXPECT_THAT(ReadText(SaveFilePath()), Not(HasSubstr("dGVzdGtleTp0ZXN0LXBhc3N3b3JkMTIz")));
}

TEST_F(ExceptionLogTest, OnlyAnAcceptingReplyEmptiesTheCache)
{
    const std::string bigMessage(6 << 20, 'm');
    // The two flags are separate because a readable refusal keeps the cache without an error,
    // while an unreadable reply keeps it and also makes the task throw.
    struct Case {
        const char* name;
        int status;
        std::string reply;
        bool accepted;
        bool taskFails;
    };
    // The code in the body decides and the HTTP status does not: a 500 with code 0 still empties
    // the cache. The code must be a number, as "0" in quotes fails the task.
    const Case cases[] = {
        {"code 0", 200, R"({"message":"ok","code":0,"timestamp":1})", true, false},
        {"code 1", 200, R"({"message":"no","code":1,"timestamp":1})", false, false},
        {"HTTP 500 with code 0", 500, R"({"message":"odd","code":0,"timestamp":1})", true, false},
        {"HTTP 500 with code 1", 500, R"({"message":"bad","code":1,"timestamp":1})", false, false},
        {"not JSON", 200, "<html>gateway</html>", false, true},
        {"empty", 502, "", false, true},
        {"several megabytes, code 0", 200, R"({"message":")" + bigMessage + R"(","code":0,"timestamp":1})", true,
            false},
        {"several megabytes of no JSON", 200, bigMessage, false, true},
        {"invalid UTF-8", 200, "{\"message\":\"\xff\xfe\xc3\",\"code\":0,\"timestamp\":1}", false, true},
        {"code of the wrong type", 200, R"({"message":"ok","code":"0","timestamp":1})", false, true},
    };
    auto manager = Manager();
    manager->RegisterLogUploader(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round needs a record of its own, since an empty cache sends nothing. Refused ones
        // pile up: the three cases before the large accepted reply leave three records, so that
        // upload sends four and clears them all.
        LogException(std::string("for ") + c.name);
        // A copy, not a reference, so that it keeps the state from before the upload.
        auto before = manager->ExceptionInfoCache().exceptionLogs;
        _server.Answer(c.status, c.reply);
        std::string error = UploadOnce();
        EXPECT_EQ(!error.empty(), c.taskFails) << error;
        if (c.accepted) {
            EXPECT_THAT(manager->ExceptionInfoCache().exceptionLogs, IsEmpty());
            // The file is rewritten with an empty list, or the next run would load and send the
            // same records again.
            EXPECT_THAT(engine::json::Parse(ReadText(SaveFilePath()))["exceptions"]["exceptionLogs"], IsEmpty());
        } else {
            EXPECT_EQ(manager->ExceptionInfoCache().exceptionLogs, before);
        }
    }
}

TEST_F(ExceptionLogTest, RecordsCapturedDuringAnAcceptedUploadStayForTheNextOne)
{
    auto manager = Manager();
    manager->RegisterLogUploader(nullptr);
    LogException("sent");
    // Must come before the upload starts, or the reply could arrive before the second exception is
    // logged.
    _server.Hold();
    auto outcome = std::make_shared<bool>(false);
    // The flag is a parameter and not a capture: a coroutine keeps its parameters in its own
    // frame, while captures would vanish with this temporary lambda at its first suspension.
    engine::FireAndForget([](std::shared_ptr<bool> done) -> engine::Task<void> {
        co_await DefaultExceptionLogUploader::UploadErrorLogToServerAsync();
        *done = true;
    }(outcome));
    // Once the server has the request, the set of sent records is fixed, so the exception logged
    // next cannot be part of it.
    ASSERT_TRUE(PumpUntil([&] { return !_server.Calls().empty(); }));
    LogException("caught meanwhile");
    _server.Release();
    ASSERT_TRUE(PumpUntil([&] { return *outcome; }));

    const auto& logs = manager->ExceptionInfoCache().exceptionLogs;
    // Acceptance removes only what was sent. Clearing the whole cache here would lose a record the
    // server never saw.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].stackTrace, "caught meanwhile\nat Game.Update ()");
    auto saved = engine::json::Parse(ReadText(SaveFilePath()))["exceptions"]["exceptionLogs"];
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["stackTrace"], "caught meanwhile\nat Game.Update ()");
}

TEST_F(ExceptionLogTest, TheStartAndEveryNewRecordUpload)
{
    ExceptionLogInfo earlier;
    earlier.dataVersion = 4;
    earlier.exceptionLogs.push_back(ExceptionLog {1, "old\ntrace", "0.9", "", "LinuxPlayer", "D", 4, "", "", "", -1});
    // Saved before the manager is first asked for, so that it starts with a record from an earlier
    // run. Loading raises the data version from 4 to 5.
    engine::savefile::SaveFile::Save("exceptions", earlier, std::string("Exceptions.sav"));

    auto manager = Manager();
    EXPECT_EQ(manager->ExceptionInfoCache().dataVersion, 5);
    // No null uploader is registered here, so the upload at the start runs by itself and empties
    // the cache.
    ASSERT_TRUE(PumpUntil([&] { return manager->ExceptionInfoCache().exceptionLogs.empty(); }));
    // The line break in the trace travels as a backslash and an n, as JSON strings require.
    EXPECT_THAT(_server.Calls().at(0).body, HasSubstr("old\\ntrace"));

    LogException("new one");
    ASSERT_TRUE(PumpUntil([&] { return manager->ExceptionInfoCache().exceptionLogs.empty(); }));
    ASSERT_EQ(_server.Calls().size(), 2u);
    EXPECT_THAT(_server.Calls()[1].body, HasSubstr("new one"));
}

TEST_F(ExceptionLogTest, AnEmptyCacheSendsAndLogsNothing)
{
    auto manager = Manager();
    EXPECT_EQ(UploadOnce(), "");
    EXPECT_THAT(_server.Calls(), IsEmpty());
    EXPECT_EQ(CountLines(_log, "UploadErrorLogToServer, exception count: 0"), 0);
}

TEST_F(ExceptionLogTest, TheTimerUploadsEverySixtySecondsOfGameTime)
{
    auto manager = Manager();
    // No upload per record; the default uploader's timer goes on.
    manager->RegisterLogUploader(nullptr);
    LogException("kept");
    // The refusal keeps the record, so each timer upload logs the same count of 1 and both can be
    // counted with one text.
    _server.Answer(200, R"({"message":"no","code":1,"timestamp":1})");
    const std::string line = "UploadErrorLogToServer, exception count: 1";
    // At half speed a tick of one second adds 0.5 seconds of game time. After 119 ticks that is
    // 59.5 and nothing is sent; the next one reaches 60. Another 120 ticks bring the second
    // upload.
    _engine->SetTimeScale(0.5f);
    for (int i = 0; i < 119; ++i)
        _engine->Tick(1.0f);
    EXPECT_EQ(CountLines(_log, line), 0);
    _engine->Tick(1.0f);
    EXPECT_EQ(CountLines(_log, line), 1);
    for (int i = 0; i < 120; ++i)
        _engine->Tick(1.0f);
    EXPECT_EQ(CountLines(_log, line), 2);
}

int SilentPort()
{
    // Static, so one listener serves the whole program and its port stays taken. It is created on
    // first use, while the fixture's base constructor gets its argument.
    static gctest::SilentListener listener;
    return listener.Port();
}

class UnansweredRpcTest : public ExceptionLogTest {
protected:
    UnansweredRpcTest() : ExceptionLogTest(SilentPort()) { }
};

TEST_F(UnansweredRpcTest, AServerThatNeverAnswersTimesOutAndKeepsTheCache)
{
    auto manager = Manager();
    manager->RegisterLogUploader(nullptr);
    LogException("unanswered");
    auto before = manager->ExceptionInfoCache().exceptionLogs;
    // Waits longer than the usual 30 seconds, so that the request's own timeout ends the upload
    // and not this limit. A timeout is no error of the task.
    EXPECT_EQ(UploadOnce(std::chrono::seconds(45)), "");
    EXPECT_EQ(manager->ExceptionInfoCache().exceptionLogs, before);
}

class RefusedRpcTest : public ExceptionLogTest {
protected:
    RefusedRpcTest() : ExceptionLogTest(gctest::RefusedPort()) { }
};

TEST_F(RefusedRpcTest, ARefusedConnectionKeepsTheCache)
{
    auto manager = Manager();
    manager->RegisterLogUploader(nullptr);
    LogException("refused");
    auto before = manager->ExceptionInfoCache().exceptionLogs;
    // Like the timeout, a refused connection ends the task without an error, unlike a reply that
    // cannot be read. The records wait for a later upload.
    EXPECT_EQ(UploadOnce(), "");
    EXPECT_EQ(manager->ExceptionInfoCache().exceptionLogs, before);
    EXPECT_EQ(CountLines(_log, "report_client_exception, response:"), 0);
}

} // namespace
} // namespace GameCore::test
