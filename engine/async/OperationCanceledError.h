#pragma once
// Raised by an await whose cancellation token was cancelled before or while it waited, and by the
// task of a TaskCompletionSource that was cancelled or abandoned. A fire-and-forget task or a routine
// that ends with it has been stopped on purpose, so it is not reported as an unobserved exception.
#include <string>

#include "engine/core/Errors.h"

namespace engine {

class OperationCanceledError : public TracedError {
public:
    OperationCanceledError() : TracedError("The operation was canceled.") { }
    explicit OperationCanceledError(const std::string& message) : TracedError(message) { }
};

} // namespace engine
