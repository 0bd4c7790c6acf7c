#pragma once
// Culture-independent number parsing (a point as decimal separator, a comma as group separator).
// Accepted around every form: leading and trailing white space (tab, line feed, vertical tab, form
// feed, carriage return, space) and one leading sign.
//   ParseFloat, ParseDouble: digits with an optional fraction and exponent ("-1.5e3", ".5", "2."),
//     group separators in the integer part ("1,234.5"), and "NaN", "Infinity" (any case); a value
//     beyond the type's range is infinity. TryParseFloat and TryParseDouble take no group separators.
//   ParseInt, ParseLong and their Try forms: digits only; a value beyond the type's range is an error.
// The Parse forms throw FormatError for text that is not such a number (a missing text too) and
// OverflowError for an integer out of range; the Try forms never throw and give false with 0.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Errors.h"

namespace GameCore {

class FormatError : public engine::TracedError {
public:
    using TracedError::TracedError;
};

class OverflowError : public engine::TracedError {
public:
    using TracedError::TracedError;
};

class StringParseExtensions {
public:
    StringParseExtensions() = delete;

    static float ParseFloat(const std::optional<std::string>& text);
    static bool TryParseFloat(const std::optional<std::string>& text, float& result);
    static double ParseDouble(const std::optional<std::string>& text);
    static bool TryParseDouble(const std::optional<std::string>& text, double& result);
    static std::int32_t ParseInt(const std::optional<std::string>& text);
    static bool TryParseInt(const std::optional<std::string>& text, std::int32_t& result);
    static std::int64_t ParseLong(const std::optional<std::string>& text);
    static bool TryParseLong(const std::optional<std::string>& text, std::int64_t& result);
};

} // namespace GameCore
