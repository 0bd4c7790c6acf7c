#pragma once
// One language the game can be shown in. Locales arrive as configuration assets of this type
// labelled "Locale" in the content ({"type": "engine.localization.Locale", "fields": {"code":
// "zh-TW", "name": "Chinese (Traditional)"}}), or are added in code.
#include <string>

#include "engine/content/ConfigAsset.h"
#include "engine/json/Json.h"
#include "engine/localization/LocaleIdentifier.h"

namespace engine::localization {

class Locale : public content::ConfigAsset {
public:
    Locale() = default;
    Locale(std::string code, std::string name);

    LocaleIdentifier Identifier() const { return LocaleIdentifier(code); }
    // The display name, or the code when the locale has none.
    const std::string& LocaleName() const { return name.empty() ? code : name; }
    // "Chinese (Traditional) (zh-TW)": the form the log shows.
    std::string ToString() const;

    std::string code;
    std::string name;
    GC_JSON_FIELDS_INTRUSIVE(Locale, code, name)
};

} // namespace engine::localization
