#pragma once
// Numbers and flags as the text setters show them: integers in decimal with the current culture's
// minus sign and no grouping; floats in the general format (the shortest text that reads back as the
// same float; the exponent form once the digits before the point exceed both the shortest digits and
// 7, and below 1E-04) with the culture's decimal separator and signs;
// booleans as "True" and "False".
#include <cstdint>
#include <string>

namespace GameCore::NumberText {

std::string FormatInteger(std::int32_t value);
std::string FormatFloat(float value);
std::string FormatBoolean(bool value);

// Clamped to [0, 1]: below 0 gives 0, above 1 gives 1, anything else (NaN too) passes unchanged.
inline float Clamp01(float value)
{
    if (value < 0)
        return 0;
    if (value > 1)
        return 1;
    return value;
}

} // namespace GameCore::NumberText
