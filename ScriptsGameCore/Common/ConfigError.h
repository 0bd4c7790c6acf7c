#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace GameCore {

// A deployment setting that the configuration needs is missing or unusable. The message names
// the setting, never its value: settings hold credentials.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The value of a deployment setting (file or environment override); raises ConfigError when
// it is not set at all. An empty value is a value.
std::string RequireSetting(std::string_view key);

} // namespace GameCore
