#pragma once
// The token that is cancelled when a component's destruction is carried out: one per component,
// shared by every caller, so waits tied to a component's life can be written as
//     co_await WaitForSeconds(5, GetDestroyCancellationToken(*this));
// A component that is already destroyed gets a token that is already cancelled. Throws
// std::logic_error when there is no engine.
#include "engine/async/CancellationToken.h"

namespace engine {

class Component;

CancellationToken GetDestroyCancellationToken(Component& component);

} // namespace engine
