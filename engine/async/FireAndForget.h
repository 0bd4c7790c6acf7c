#pragma once
// Starts `task` now (it runs until its first suspension before this returns) and lets it finish on
// its own; the current engine's scheduler owns it meanwhile. An exception that escapes the task,
// which nobody can observe, is reported through Log::Exception; OperationCanceledError is not, since
// a cancelled task was stopped on purpose. Tasks still suspended when the engine is destroyed are
// destroyed with it (their locals' destructors run, they are not resumed). An empty task is ignored.
// Throws std::logic_error when there is no engine.
#include "engine/async/Task.h"

namespace engine {

void FireAndForget(Task<void> task);

} // namespace engine
