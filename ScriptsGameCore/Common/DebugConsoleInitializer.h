#pragma once
// Brings up the in-game debug console on demand: when no console instance exists, the template at
// "DebugConsole.prefab" is loaded through the content system and instantiated at the top of the
// scene once it has loaded (nothing happens, and nothing is logged, when it fails). The template
// stays loaded for the rest of the run. Two calls before the first load ends start two loads and
// make two consoles, as the console instance does not exist yet.
namespace GameCore {

class DebugConsoleInitializer {
public:
    static constexpr const char* kConsoleAddress = "DebugConsole.prefab";

    DebugConsoleInitializer() = delete;

    static void Init();
};

} // namespace GameCore
