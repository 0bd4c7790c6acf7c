/*
 * Answers questions about the application from the running engine's options, or from a set of
 * defaults when no engine runs. The Default functions work those values out: a deployment setting
 * comes first, then, for some, what the environment or machine offers, then a fixed fallback. Quit
 * requests and opened URLs go into one process-wide record instead, which needs no engine and is
 * not cleared here.
 */
#include "engine/core/Application.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "engine/core/CultureInfo.h"
#include "engine/core/DeploymentSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Both name lookups scan this table, so a new platform needs a row here and a larger array size;
// without a row its name reads as "Unknown" and it cannot be parsed.
constexpr std::array<std::pair<RuntimePlatform, const char*>, 8> kPlatformNames {{
    {RuntimePlatform::Android, "Android"},
    {RuntimePlatform::IPhonePlayer, "IPhonePlayer"},
    {RuntimePlatform::WindowsPlayer, "WindowsPlayer"},
    {RuntimePlatform::OSXPlayer, "OSXPlayer"},
    {RuntimePlatform::LinuxPlayer, "LinuxPlayer"},
    {RuntimePlatform::WindowsEditor, "WindowsEditor"},
    {RuntimePlatform::OSXEditor, "OSXEditor"},
    {RuntimePlatform::LinuxEditor, "LinuxEditor"},
}};

struct Recorded {
    bool quitRequested = false;
    std::vector<std::string> openedUrls;
};

Recorded& GetRecorded()
{
    static Recorded recorded;
    return recorded;
}

const EngineOptions& CurrentOptions()
{
    if (Engine::HasCurrent())
        return Engine::Current().Options();
    // Built on the first call without an engine and then kept, so deployment settings changed
    // after that do not reach it.
    static const EngineOptions defaults;
    return defaults;
}

std::string GenericPath(const std::filesystem::path& p) { return p.generic_string(); }

// A missing or unreadable file gives an empty string, which callers take as no answer. Trailing
// carriage returns and spaces are cut.
std::string FirstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

std::filesystem::path ExecutableDir()
{
    std::error_code ec;
    // The link exists on Linux; where reading it fails, the working directory stands in. The error
    // code keeps a filesystem error from throwing.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path(ec);
    return exe.parent_path();
}

} // namespace

const char* RuntimePlatformName(RuntimePlatform platform)
{
    for (const auto& [value, name] : kPlatformNames)
        if (value == platform)
            return name;
    return "Unknown";
}

std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view name)
{
    // The match is exact and case-sensitive: "Android" parses, "android" gives nullopt.
    for (const auto& [value, text] : kPlatformNames)
        if (name == text)
            return value;
    return std::nullopt;
}

// An empty setting or variable counts as unset, so an empty XDG_DATA_HOME does not yield the
// relative path "gameclient". With XDG_DATA_HOME=/data the result is /data/gameclient, while a
// configured path is used as it is, without the added folder.
std::filesystem::path EngineOptions::DefaultPersistentDataPath()
{
    if (auto configured = DeploymentSettings::Get("persistent_data_path"); configured && !configured->empty())
        return *configured;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "gameclient";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "gameclient";
    return std::filesystem::temp_directory_path() / "gameclient";
}

std::filesystem::path EngineOptions::DefaultDataPath()
{
    if (auto configured = DeploymentSettings::Get("data_path"); configured && !configured->empty())
        return *configured;
    return ExecutableDir();
}

std::filesystem::path EngineOptions::DefaultStreamingAssetsPath()
{
    if (auto configured = DeploymentSettings::Get("streaming_assets_path"); configured && !configured->empty())
        return *configured;
    // Built on the data path, so a configured data_path moves this folder too.
    return DefaultDataPath() / "StreamingAssets";
}

std::string EngineOptions::DefaultVersion() { return DeploymentSettings::GetOr("app_version", "1.0.0"); }

RuntimePlatform EngineOptions::DefaultPlatform()
{
    auto configured = DeploymentSettings::Get("runtime_platform");
    if (!configured || configured->empty())
        return RuntimePlatform::LinuxPlayer;
    if (auto parsed = ParseRuntimePlatform(*configured))
        return *parsed;
    Log::Warning("Deployment setting runtime_platform names no known platform; using LinuxPlayer.");
    return RuntimePlatform::LinuxPlayer;
}

std::string EngineOptions::DefaultDeviceModel()
{
    if (auto configured = DeploymentSettings::Get("device_model"); configured && !configured->empty())
        return *configured;
    std::string product = FirstLine("/sys/devices/virtual/dmi/id/product_name");
    return product.empty() ? "PC" : product;
}

std::string EngineOptions::DefaultDeviceUniqueIdentifier()
{
    if (auto configured = DeploymentSettings::Get("device_unique_identifier"); configured && !configured->empty())
        return *configured;
    // A hash of the machine id: stable per machine without handing out the id itself.
    std::string machine = FirstLine("/etc/machine-id");
    if (machine.empty())
        machine = FirstLine("/var/lib/dbus/machine-id");
    if (machine.empty())
        return "unknown-device";
    std::uint64_t h = 1469598103934665603ull;
    // Each byte is mixed in by an xor and a multiply that wraps modulo 2^64. The unsigned char
    // matters: a signed byte above 0x7F would sign-extend and flip the upper bits. Changing a
    // constant or the order of the two steps changes the identifiers machines already have.
    for (unsigned char c : machine) {
        h ^= c;
        h *= 1099511628211ull;
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    // Takes the top four bits first and always writes 16 digits, so leading zeros stay: 0x1F
    // becomes fourteen zeros and "1f".
    for (int i = 15; i >= 0; --i)
        out += hex[(h >> (i * 4)) & 0xF];
    return out;
}

std::string Application::PersistentDataPath() { return GenericPath(CurrentOptions().persistentDataPath); }
std::string Application::StreamingAssetsPath() { return GenericPath(CurrentOptions().streamingAssetsPath); }
std::string Application::DataPath() { return GenericPath(CurrentOptions().dataPath); }
std::string Application::Version() { return CurrentOptions().version; }
RuntimePlatform Application::Platform() { return CurrentOptions().platform; }
std::string Application::DeviceModel() { return CurrentOptions().deviceModel; }
std::string Application::DeviceUniqueIdentifier() { return CurrentOptions().deviceUniqueIdentifier; }
SystemLanguage Application::SystemLanguage() { return CurrentOptions().systemLanguage; }

SystemLanguage EngineOptions::DefaultSystemLanguage()
{
    if (auto configured = DeploymentSettings::Get("system_language"); configured && !configured->empty())
        return SystemLanguageFromCulture(*configured);
    return SystemLanguageFromCulture(CultureInfo::CurrentCultureName());
}

bool Application::IsEditor()
{
    auto p = Platform();
    return p == RuntimePlatform::WindowsEditor || p == RuntimePlatform::OSXEditor || p == RuntimePlatform::LinuxEditor;
}

bool Application::IsMobilePlatform()
{
    auto p = Platform();
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}

void Application::Quit()
{
    // Engine::Quit records the request itself, so the flag is set directly only when no engine
    // runs.
    if (Engine::HasCurrent()) {
        Engine::Current().Quit();
        return;
    }
    RecordQuitRequest();
}

void Application::RecordQuitRequest() { GetRecorded().quitRequested = true; }
bool Application::IsQuitRequested() { return GetRecorded().quitRequested; }

void Application::OpenURL(std::string url) { GetRecorded().openedUrls.push_back(std::move(url)); }

// This is the live list, in call order with duplicates kept; a later OpenURL may reallocate it, so
// references to its elements must not be held across one.
const std::vector<std::string>& Application::OpenedUrls() { return GetRecorded().openedUrls; }

} // namespace engine
