#pragma once
// What the interpreter throws when downloaded code cannot be run: a chunk that does not compile,
// raises an error, runs out of its instruction budget or its memory, or is refused before it runs
// (its metadata says otherwise). The message names the module (or the component hook); the Lua
// traceback, when there is one, is kept apart so the engine log can carry it as the stack trace.
#include <string>
#include <string_view>

#include "engine/core/Errors.h"

namespace engine::interpreter {

enum class ScriptErrorKind { Compile, Runtime, InstructionBudget, Memory, Refused };

// "Compile", "Runtime", "InstructionBudget", "Memory", "Refused".
std::string_view ScriptErrorKindName(ScriptErrorKind kind);

class ScriptError : public TracedError {
public:
    ScriptError(ScriptErrorKind kind, std::string where, std::string message, std::string luaTraceback = {});

    ScriptErrorKind Kind() const { return kind_; }
    // The module or hook the error belongs to ("Gameplay/main.lua", "Gameplay.Spinner.Update").
    const std::string& Where() const { return where_; }
    // Lua's own message ("main.lua:3: attempt to call a nil value (global 'io')").
    const std::string& LuaMessage() const { return luaMessage_; }
    // "stack traceback:\n\t..." as Lua writes it; empty for compile errors and refusals.
    const std::string& LuaTraceback() const { return luaTraceback_; }

private:
    ScriptErrorKind kind_;
    std::string where_;
    std::string luaMessage_;
    std::string luaTraceback_;
};

// Writes the error to the engine log as an exception entry whose stack trace is the Lua
// traceback (the C++ stack of the host says nothing about where the script went wrong).
void LogScriptError(const ScriptError& error);

} // namespace engine::interpreter
