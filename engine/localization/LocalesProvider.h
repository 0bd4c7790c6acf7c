#pragma once
// The locales the game offers, each code once, in the order they were added.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/localization/Locale.h"

namespace engine::localization {

class LocalesProvider {
public:
    const std::vector<std::unique_ptr<Locale>>& Locales() const { return locales_; }
    // The locale with exactly that code, or nullptr.
    Locale* GetLocale(std::string_view code) const;
    // Adds the locale and returns it; a locale whose code is empty or already offered is refused
    // (warning logged, nullptr returned).
    Locale* AddLocale(std::unique_ptr<Locale> locale);

private:
    std::vector<std::unique_ptr<Locale>> locales_;
};

} // namespace engine::localization
