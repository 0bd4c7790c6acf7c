#pragma once
// The transport the analytics services send through unless they are given another.
#include <memory>

#include "engine/sdk/IEventTransport.h"

namespace engine::sdk {

// Web requests of the running engine (WebEventTransport).
std::unique_ptr<IEventTransport> MakeDefaultEventTransport();

} // namespace engine::sdk
