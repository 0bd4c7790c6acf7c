/*
 * Checks the functions that scripts get for reporting exceptions, reading the clock and quitting.
 * The fixture registers the library before each test, which then loads a small script and looks at
 * its effect in the log or the application state. Bad arguments must surface as a script error and
 * leave no exception entry.
 */
#include <gtest/gtest.h>

#include <string>

#include "ScriptsGameCore/Common/TimeUtil.h"
#include "ScriptsGameCore/Scripting/GameCoreScriptLibrary.h"
#include "engine/core/Application.h"
#include "tests/engine/interpreter/InterpreterFixture.h"

namespace GameCore::test {
namespace {

using engine::LogType;

class GameCoreScriptLibraryTest : public engine::interpreter::testing::InterpreterFixture {
protected:
    GameCoreScriptLibraryTest() { GameCoreScriptLibrary::Register(); }
};

TEST_F(GameCoreScriptLibraryTest, AReportIsAnExceptionEntryWithTheScriptsTraceback)
{
    // The call sits inside a named local function and is not a tail call, so that function keeps
    // its own frame in the traceback.
    Load("report.lua", R"lua(
        local function deep() GameCore.ExceptionLog.Report("a test exception") end
        deep()
    )lua");
    const auto exceptions = Exceptions();
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0].condition, "ScriptException: a test exception");
    EXPECT_NE(exceptions[0].stackTrace.find("report.lua"), std::string::npos) << exceptions[0].stackTrace;
    EXPECT_NE(exceptions[0].stackTrace.find("deep"), std::string::npos) << exceptions[0].stackTrace;
}

TEST_F(GameCoreScriptLibraryTest, ReportsAreCheckedAndBounded)
{
    const std::string tooLong = "GameCore.ExceptionLog.Report(string.rep('x', "
        + std::to_string(GameCoreScriptLibrary::kMaxReportBytes + 1) + "))";
    // No argument, a string one byte over the limit, and a table.
    for (const std::string& code : {std::string("GameCore.ExceptionLog.Report()"), tooLong,
             std::string("GameCore.ExceptionLog.Report({})")}) {
        SCOPED_TRACE(code);
        // The code's length makes each module name different.
        EXPECT_THROW(Load("bad" + std::to_string(code.size()) + ".lua", code), engine::interpreter::ScriptError);
    }
    EXPECT_TRUE(Exceptions().empty());
}

TEST_F(GameCoreScriptLibraryTest, TheLocalTimeIsTheFrameworksClock)
{
    // The clock may advance while the script runs, so any value from before to after is accepted:
    // with 100 and 101, either may have been logged.
    const std::int64_t before = TimeUtil::GetLocalTime();
    Load("time.lua", "engine.Log('now ' .. GameCore.TimeUtil.GetLocalTime())");
    const std::int64_t after = TimeUtil::GetLocalTime();
    bool found = false;
    for (std::int64_t t = before; t <= after; ++t)
        found = found || Logged("now " + std::to_string(t)) == 1;
    EXPECT_TRUE(found);
}

TEST_F(GameCoreScriptLibraryTest, AScriptQuitsAfterTheFrameAsThePlayerWould)
{
    Load("quit.lua", "GameCore.Application.Quit()");
    Tick();
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

} // namespace
} // namespace GameCore::test
