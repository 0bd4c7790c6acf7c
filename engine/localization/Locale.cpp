/*
 * Builds a locale, sets its code as the asset name and registers the type for configuration
 * assets.
 */
#include "engine/localization/Locale.h"

namespace engine::localization {

Locale::Locale(std::string localeCode, std::string localeName)
    : code(std::move(localeCode)), name(std::move(localeName))
{
    // Reads the member, because the localeCode parameter has already been moved from.
    SetName(code);
}

std::string Locale::ToString() const { return LocaleName() + " (" + code + ")"; }

} // namespace engine::localization

GC_REGISTER_CONFIG(engine::localization::Locale)
