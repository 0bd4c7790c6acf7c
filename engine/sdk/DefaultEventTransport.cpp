/*
 * Makes a new web transport on each call, owned by the caller.
 */
#include "engine/sdk/DefaultEventTransport.h"

#include "engine/sdk/WebEventTransport.h"

namespace engine::sdk {

std::unique_ptr<IEventTransport> MakeDefaultEventTransport() { return std::make_unique<WebEventTransport>(); }

} // namespace engine::sdk
