#include "ScriptsGameCore/Localization/TimeSpanVariable.h"

#include <cstdlib>
#include <string>

GC_REGISTER_RECORD(GameCore::TimeSpanVariable)

namespace GameCore {
namespace {

// At least two digits after the sign, as the "D2" number format writes them.
std::string TwoDigits(int value)
{
    std::string digits = std::to_string(std::abs(value));
    if (digits.size() < 2)
        digits.insert(0, 2 - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

} // namespace

engine::Value TimeSpanVariable::GetSourceValue(std::string_view selector) const
{
    (void)selector;
    // Truncating division keeps each component's sign that of the whole duration.
    const std::int32_t total = seconds();
    const int hours = static_cast<int>(total / 3600 % 24);
    const int minutes = static_cast<int>(total / 60 % 60);
    const int secs = static_cast<int>(total % 60);
    if (_isShortForm)
        return std::to_string(minutes) + ":" + TwoDigits(secs);
    if (hours >= 1)
        return TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(secs);
    return TwoDigits(minutes) + ":" + TwoDigits(secs);
}

void TimeSpanVariable::RegisterFields(engine::RecordFields<TimeSpanVariable>& table)
{
    table.Field("_seconds", &TimeSpanVariable::value_).Field("_isShortForm", &TimeSpanVariable::_isShortForm);
}

} // namespace GameCore
