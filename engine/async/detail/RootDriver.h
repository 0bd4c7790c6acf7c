#pragma once
#include <coroutine>

#include "engine/async/Task.h"

namespace engine::detail {

// Wraps `task` in the outermost coroutine of a started task tree, created suspended; the tree's
// RootState owns the returned frame. An exception that escapes the task is reported through
// Log::Exception, except OperationCanceledError, which means the task was stopped on purpose.
std::coroutine_handle<> MakeRootDriver(Task<void> task);

} // namespace engine::detail
