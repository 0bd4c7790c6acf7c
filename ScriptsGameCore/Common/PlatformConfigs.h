#pragma once

namespace GameCore {

// Whether this is a desktop build (true) or a phone build (false). Desktop resolution
// handling, saved resolution choices and the analytics switch read it.
class PlatformConfigs {
public:
    PlatformConfigs() = delete;

    // The build sets it (the CMake option GC_STANDALONE_PLATFORM); a deployment may override it
    // with the setting "standalone_platform" set to "true" or "false" (empty keeps the build's
    // choice, anything else raises ConfigError). Decided on the first call and never changed
    // afterwards, so every reader in the process sees the same answer.
    static bool IsStandalonePlatform();
};

} // namespace GameCore
