/*
 * Answers static plugin calls from the host itself instead of from a real plugin. The constructor
 * accepts a single class name, and the two CallStatic specialisations then match the method name,
 * one for each result type. A method asked for through the wrong specialisation therefore ends in
 * the same error as an unknown one.
 */
#include "engine/sdk/PluginObject.h"

#include <sys/utsname.h>

#include "engine/core/Application.h"
#include "engine/core/DeploymentSettings.h"

namespace engine::sdk {
namespace {

constexpr std::string_view kDeviceClass = "com.corvane.lintora.JavaInterface";

std::string OperatingSystemVersion()
{
    utsname name {};
    if (uname(&name) != 0)
        return "unknown";
    return std::string(name.sysname) + " " + name.release;
}

std::vector<std::string> DeviceInfo()
{
    std::string carrier = DeploymentSettings::GetOr("device_carrier", "");
    // The order is the contract, since the entries carry no names. A missing carrier still fills
    // its slot, which keeps a possible fifth entry in fifth place.
    std::vector<std::string> info {Application::Version(), OperatingSystemVersion(), Application::DeviceModel(),
        carrier.empty() ? "unknown" : std::move(carrier)};
    if (DeploymentSettings::GetOr("device_beta_install", "") == "true")
        info.emplace_back("true");
    return info;
}

// Being noreturn lets the CallStatic specialisations end in this call without a return value.
[[noreturn]] void ThrowNoMethod(const std::string& className, std::string_view method, std::string_view wanted)
{
    throw PluginError("The plugin class " + className + " has no static method " + std::string(method) + " returning "
        + std::string(wanted) + ".");
}

} // namespace

PluginObject::PluginObject(std::string className) : className_(std::move(className))
{
    // The check reads the member because the parameter has already been moved from.
    if (className_ != kDeviceClass)
        throw PluginError("The application package has no plugin class " + className_ + ".");
}

template<> std::string PluginObject::CallStatic<std::string>(std::string_view method) const
{
    if (method == "getDeviceId")
        return Application::DeviceUniqueIdentifier();
    ThrowNoMethod(className_, method, "a string");
}

template<> std::vector<std::string> PluginObject::CallStatic<std::vector<std::string>>(std::string_view method) const
{
    if (method == "appUserEventLogInfor")
        return DeviceInfo();
    ThrowNoMethod(className_, method, "a string array");
}

} // namespace engine::sdk
