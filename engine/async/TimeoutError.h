#pragma once
// Raised by WithTimeout when the awaited task has not finished within its time limit.
#include <string>

#include "engine/core/Errors.h"

namespace engine {

class TimeoutError : public TracedError {
public:
    TimeoutError() : TracedError("The operation has timed out.") { }
    explicit TimeoutError(const std::string& message) : TracedError(message) { }
};

} // namespace engine
