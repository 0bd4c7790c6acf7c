#pragma once
// The framework's part of the scripts' API: the global table GameCore that the downloaded
// gameplay reaches the framework through, beside the engine's own `engine` table.
//
//   GameCore.TimeUtil.GetLocalTime()                 whole seconds since 1970-01-01 UTC
//   GameCore.ExceptionLog.Report(message)            an exception entry of the engine log (the
//                                                    exception log records and uploads it), with
//                                                    the script's traceback as its stack trace
//   GameCore.Application.Quit()                      quits after this frame, as the player would
//   GameCore.UIManager.*, GameCore.View.*            views (GameCoreScriptLibraryUI.cpp)
//
// Every function checks its arguments as the engine library does and reaches objects only through
// the scripts' weak handles. The registration is made once per process when this library is
// linked; Register() makes it explicitly (for programs that must list the API before anything
// else runs, such as the content build) and may be called any number of times.
#include <cstddef>

#include "engine/core/Value.h"

namespace engine::interpreter {
class HostCall;
}

namespace GameCore {

class GameCoreScriptLibrary {
public:
    // The longest text a script may hand to the exception log in one report.
    static constexpr std::size_t kMaxReportBytes = 4096;

    static void Register();

    // An open argument of a view from a script's value: nil, a boolean, an integer (64-bit), a
    // number (double) or a string; other kinds are refused.
    static engine::Value OpenArgument(const engine::interpreter::HostCall& call, int index);

private:
    static void RegisterUI();
};

} // namespace GameCore
