#pragma once
// The transport the analytics services send through unless they are given another.
#include <memory>

#include "engine/sdk/IEventTransport.h"

namespace engine::sdk {

// None while the engine has no web requests: the services then record their calls only.
std::unique_ptr<IEventTransport> MakeDefaultEventTransport();

} // namespace engine::sdk
