#pragma once
// The culture the process runs under, named as culture names are written ("en-US", "fr-FR", "zh-Hans-CN"):
// the language tag of the default locale the operating system gives the process (LC_ALL, LC_MESSAGES,
// LANG). The plain C / POSIX locale carries no culture and is named "" (the invariant culture).
#include <string>

namespace engine {

class CultureInfo {
public:
    CultureInfo() = delete;

    static std::string CurrentCultureName();
};

} // namespace engine
