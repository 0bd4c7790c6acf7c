/*
 * Formats the stored seconds anew at each read with the locale selected at that moment, so a
 * change of locale shows at the string's next refresh without a write to the variable.
 */
#include "ScriptsGameCore/Localization/UnixSecondVariable.h"

#include <string>

#include "engine/localization/CultureFormat.h"
#include "engine/localization/LocalizationSettings.h"

GC_REGISTER_RECORD(GameCore::UnixSecondVariable)

namespace GameCore {

using engine::localization::CultureFormat;

engine::Value UnixSecondVariable::GetSourceValue(std::string_view selector) const
{
    (void)selector;
    const engine::localization::Locale* locale = engine::localization::LocalizationSettings::SelectedLocale();
    const std::string code = locale ? locale->Identifier().Code() : std::string("en");
    // The prefix test takes "zh", "zh-Hans" and "zh-TW" alike; the culture is still resolved from
    // the full code.
    const std::string_view pattern = code.starts_with("zh") ? kChinesePattern : kPattern;
    return CultureFormat::FormatUnixSeconds(
        seconds(), pattern, CultureFormat::ResolveCulture(code), CultureFormat::DefaultTimeZone());
}

void UnixSecondVariable::RegisterFields(engine::RecordFields<UnixSecondVariable>& table)
{
    table.Field("_seconds", &UnixSecondVariable::value_);
}

} // namespace GameCore
