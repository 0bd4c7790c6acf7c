/*
 * Turns a failure kind, a place and Lua's message into one exception text, and writes such an
 * exception to the engine log. The parts are also kept separately in the ScriptError, so the log
 * can take the Lua traceback from it as the entry's stack trace.
 */
#include "engine/interpreter/ScriptError.h"

#include "engine/core/Log.h"
#include "engine/core/TypeName.h"

namespace engine::interpreter {

std::string_view ScriptErrorKindName(ScriptErrorKind kind)
{
    switch (kind) {
    case ScriptErrorKind::Compile:
        return "Compile";
    case ScriptErrorKind::Runtime:
        return "Runtime";
    case ScriptErrorKind::InstructionBudget:
        return "InstructionBudget";
    case ScriptErrorKind::Memory:
        return "Memory";
    case ScriptErrorKind::Refused:
        return "Refused";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

namespace {

std::string Compose(ScriptErrorKind kind, const std::string& where, const std::string& message)
{
    // An empty place leaves out the separator too. Compile with "a.lua" and "x" gives "a.lua: does
    // not compile: x", Runtime gives "a.lua: x".
    std::string text = where.empty() ? std::string() : where + ": ";
    switch (kind) {
    case ScriptErrorKind::Compile:
        text += "does not compile: ";
        break;
    case ScriptErrorKind::InstructionBudget:
        text += "ran out of its instruction budget: ";
        break;
    case ScriptErrorKind::Memory:
        text += "ran out of its memory: ";
        break;
    case ScriptErrorKind::Refused:
        text += "refused: ";
        break;
    case ScriptErrorKind::Runtime:
        break;
    }
    return text + message;
}

} // namespace

// The base is built before the members, so Compose still reads where and message before they are
// moved from.
ScriptError::ScriptError(ScriptErrorKind kind, std::string where, std::string message, std::string luaTraceback)
    : TracedError(Compose(kind, where, message)),
      kind_(kind),
      where_(std::move(where)),
      luaMessage_(std::move(message)),
      luaTraceback_(std::move(luaTraceback))
{
}

void LogScriptError(const ScriptError& error)
{
    std::string trace = error.LuaTraceback();
    if (!trace.empty() && trace.back() != '\n')
        trace += '\n';
    Log::Write(LogType::Exception, TypeNameOf(typeid(error)) + ": " + error.what(), std::move(trace));
}

} // namespace engine::interpreter
