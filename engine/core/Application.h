#pragma once
// What the running application knows about itself: paths, version, platform, device, and the
// headless effects (quit, opened URLs) that are recorded for the launcher to print and tests to read.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SystemLanguage.h"

namespace engine {

enum class RuntimePlatform {
    Android,
    IPhonePlayer,
    WindowsPlayer,
    OSXPlayer,
    LinuxPlayer,
    WindowsEditor,
    OSXEditor,
    LinuxEditor
};

const char* RuntimePlatformName(RuntimePlatform platform);
std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view name);

class Application {
public:
    // Paths use '/' separators. Without a running engine they are the deployment defaults.
    static std::string PersistentDataPath();
    static std::string StreamingAssetsPath();
    static std::string DataPath();
    static std::string Version();
    static RuntimePlatform Platform();
    static std::string RuntimePlatformName() { return engine::RuntimePlatformName(Platform()); }
    static bool IsEditor();
    static bool IsMobilePlatform();
    static std::string DeviceModel();
    static std::string DeviceUniqueIdentifier();
    static engine::SystemLanguage SystemLanguage();

    // Asks the running engine to quit (OnApplicationQuit on every live behaviour, once) and records
    // the request.
    static void Quit();
    static bool IsQuitRequested();
    // Headless: the URL is only recorded (not logged: it may come from the deployment settings).
    static void OpenURL(std::string url);
    static const std::vector<std::string>& OpenedUrls();

    // Used by Engine::Quit.
    static void RecordQuitRequest();
};

} // namespace engine
