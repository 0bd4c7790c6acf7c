#include "engine/sdk/DefaultEventTransport.h"

namespace engine::sdk {

std::unique_ptr<IEventTransport> MakeDefaultEventTransport() { return nullptr; }

} // namespace engine::sdk
