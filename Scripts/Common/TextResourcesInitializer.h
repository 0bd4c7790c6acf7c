#pragma once
// Installs TextResourcesAPI as the engine's resources hook at the engine's earliest start-up stage,
// before the first scene loads, so the first text shown already takes its assets from the content
// system. Each engine start installs a fresh hook (it holds that engine's content loads).
#include <memory>

#include "Scripts/Common/TextResourcesAPI.h"

namespace GameCore {

class TextResourcesInitializer {
public:
    TextResourcesInitializer() = delete;

    // The start-up hook (registered for the subsystem-registration stage).
    static void InitializeRuntime();
    // The hook installed by the last start.
    static const std::shared_ptr<TextResourcesAPI>& Installed() { return resourcesAPI; }

private:
    static void RegisterAPI();

    static std::shared_ptr<TextResourcesAPI> resourcesAPI;
};

} // namespace GameCore
