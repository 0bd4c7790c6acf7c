/*
 * Builds an engine exception from its message, then stores the stack text.
 */
#include "engine/core/Errors.h"

#include "engine/core/StackTrace.h"

namespace engine {

TracedError::TracedError(const std::string& message)
    : std::runtime_error(message), stackTrace_(CaptureStackTrace(1)) { }

} // namespace engine
