/*
 * Creates a new text asset hook and sets it as the engine's resources override whenever the
 * registered start-up call runs, keeping a shared reference to it.
 */
#include "Scripts/Common/TextResourcesInitializer.h"

#include "engine/core/RuntimeInitialize.h"

namespace GameCore {

std::shared_ptr<TextResourcesAPI> TextResourcesInitializer::resourcesAPI;

void TextResourcesInitializer::InitializeRuntime() { RegisterAPI(); }

void TextResourcesInitializer::RegisterAPI()
{
    resourcesAPI = std::make_shared<TextResourcesAPI>();
    engine::text::Resources::SetOverride(resourcesAPI);
}

} // namespace GameCore

GC_RUNTIME_INITIALIZE(SubsystemRegistration, &GameCore::TextResourcesInitializer::InitializeRuntime)
