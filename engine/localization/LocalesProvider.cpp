/*
 * Owns the offered locales and finds them by a linear scan over their codes.
 */
#include "engine/localization/LocalesProvider.h"

#include "engine/core/Log.h"

namespace engine::localization {

Locale* LocalesProvider::GetLocale(std::string_view code) const
{
    for (const auto& locale : locales_)
        if (locale->code == code)
            return locale.get();
    return nullptr;
}

// The argument owns the locale, so a refused one is destroyed on return and the caller's raw
// pointers to it dangle.
Locale* LocalesProvider::AddLocale(std::unique_ptr<Locale> locale)
{
    if (!locale || locale->code.empty()) {
        Log::Warning("Localization: a locale without a code is not added.");
        return nullptr;
    }
    if (GetLocale(locale->code)) {
        Log::Warning(
            "Localization: the locale '" + locale->code + "' is offered already; the second one is not added.");
        return nullptr;
    }
    locales_.push_back(std::move(locale));
    // The pointer stays valid as the vector grows, since only the unique_ptrs move.
    return locales_.back().get();
}

} // namespace engine::localization
