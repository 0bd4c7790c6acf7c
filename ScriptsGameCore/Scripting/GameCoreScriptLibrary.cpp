/*
 * Binds script-callable names to native functions, which read their arguments from the HostCall
 * and push any result back onto it. A static initializer calls Register while the program loads,
 * and Register also adds the UI functions, so one call covers the whole table.
 */
#include "ScriptsGameCore/Scripting/GameCoreScriptLibrary.h"

#include <string>

#include "ScriptsGameCore/Common/TimeUtil.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/interpreter/HostLibrary.h"

namespace GameCore {
namespace {

using engine::interpreter::HostCall;
using engine::interpreter::HostLibrary;

void GetLocalTime(HostCall& call) { call.Push(static_cast<std::int64_t>(TimeUtil::GetLocalTime())); }

// Quits as the player would: after this frame, with every quit hook.
void Quit(HostCall& call)
{
    (void)call;
    engine::Application::Quit();
}

void ReportException(HostCall& call)
{
    const std::string message(call.String(1, GameCoreScriptLibrary::kMaxReportBytes));
    engine::Log::Write(engine::LogType::Exception, "ScriptException: " + message, call.Traceback());
}

// The lambda runs during static initialization; the bool exists just to give that call a place,
// hence maybe_unused.
[[maybe_unused]] const bool kRegistered = [] {
    GameCoreScriptLibrary::Register();
    return true;
}();

} // namespace

void GameCoreScriptLibrary::Register()
{
    HostLibrary::Register("GameCore.TimeUtil.GetLocalTime", &GetLocalTime);
    HostLibrary::Register("GameCore.ExceptionLog.Report", &ReportException);
    HostLibrary::Register("GameCore.Application.Quit", &Quit);
    RegisterUI();
}

} // namespace GameCore
