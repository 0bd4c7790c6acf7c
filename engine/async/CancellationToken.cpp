/*
 * Turns a requested cancellation into an exception; a default token has no state and never throws.
 */
#include "engine/async/CancellationToken.h"

#include "engine/async/OperationCanceledError.h"

namespace engine {

void CancellationToken::ThrowIfCancellationRequested() const
{
    if (IsCancellationRequested())
        throw OperationCanceledError();
}

} // namespace engine
