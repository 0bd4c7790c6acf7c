#pragma once
// An object of a native plugin class of the application package, called by class and method name.
//
// This host carries one plugin class on every platform, "com.corvane.lintora.JavaInterface", whose
// static methods answer from the machine the engine runs on:
//   "appUserEventLogInfor" -> {application version, operating-system version, device name, carrier},
//                             plus "true" as a fifth entry when the deployment setting
//                             "device_beta_install" is "true";
//   "getDeviceId"          -> the engine's stable device identifier.
// The carrier is the deployment setting "device_carrier" when set and not empty, else "unknown". Main thread only.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine::sdk {

// An unknown class or method, or a method asked for a result of another type.
class PluginError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PluginObject {
public:
    // Throws PluginError when the package has no such class.
    explicit PluginObject(std::string className);

    const std::string& ClassName() const { return className_; }

    // T is std::string or std::vector<std::string>. Throws PluginError for an unknown method or one
    // whose result is of the other type.
    template<class T> T CallStatic(std::string_view method) const;

private:
    std::string className_;
};

template<> std::string PluginObject::CallStatic<std::string>(std::string_view method) const;
template<> std::vector<std::string> PluginObject::CallStatic<std::vector<std::string>>(std::string_view method) const;

} // namespace engine::sdk
