/*
 * Makes new Settings by copying one shared defaults object.
 */
#include "engine/savefile/Settings.h"

#include <utility>

namespace engine::savefile {

Settings::Settings() : Settings(Default()) { }

Settings::Settings(std::string relativePath) : Settings(Default()) { path = std::move(relativePath); }

Settings& Settings::Default()
{
    // The tag constructor avoids calling Default() again from inside its own initialisation.
    static Settings defaults {BuiltInTag {}};
    return defaults;
}

} // namespace engine::savefile
