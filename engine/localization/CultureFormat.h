#pragma once
// Culture data from ICU: which cultures exist, their month names and AM/PM designators, number
// formats, time zones, and formatting of Unix seconds with .NET-like date patterns.
//
// Time patterns: MM month as two digits, MMM the culture's abbreviated month, MMMM its full name,
// dd / d day of month, HH / H 24-hour clock, hh / h 12-hour clock, mm / m minutes, ss / s seconds,
// yyyy / yy year, ddd / dddd abbreviated / full day name, tt the AM/PM designator, x the zone's
// abbreviation; text in single quotes and every other character stand as written.
//
// Unknown culture -> "en"; unknown zone -> "UTC"; a date out of range -> "". Nothing here throws.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace engine::localization {

class CultureFormat {
public:
    CultureFormat() = delete;

    // The culture ICU knows for `code` ("zh-TW", "zh_TW", "fr"), as a language tag; "en" when ICU
    // has no data for it or the code is empty.
    static std::string ResolveCulture(std::string_view code);
    static bool IsKnownCulture(std::string_view code);

    // month: 1..12; "" outside that.
    static std::string MonthName(std::string_view culture, int month, bool abbreviated);
    // day: 0 (Sunday)..6; "" outside that.
    static std::string DayName(std::string_view culture, int day, bool abbreviated);
    static std::string AmDesignator(std::string_view culture);
    static std::string PmDesignator(std::string_view culture);

    // The device's default zone as ICU's database names it ("Europe/Berlin"); the override when
    // one is set; "UTC" when the zone is unknown to the database.
    static std::string DefaultTimeZone();
    // For tests and settings: a zone id to use instead of the device's; "" clears it.
    static void SetTimeZoneOverride(std::string zoneId);
    static bool IsKnownTimeZone(std::string_view zoneId);

    // `seconds` since 1970-01-01 00:00:00 UTC, shown in `zoneId` (the default zone when empty;
    // unknown -> "UTC") with `pattern` and the culture's names. "" for an instant outside years
    // 1..9999.
    static std::string FormatUnixSeconds(
        std::int64_t seconds, std::string_view pattern, std::string_view culture, std::string_view zoneId = {});

    // A number in a .NET-like standard format: D<n> (integers, at least n digits), N<n> (grouped,
    // n decimals, default 2), F<n> (fixed, default 2), P<n> (percent), E<n>, X<n> (hex, integers),
    // G / "" (shortest). Nullopt for a format that does not fit the value (D or X on a fraction,
    // an unknown letter).
    static std::optional<std::string> FormatNumber(
        const engine::Value& value, std::string_view format, std::string_view culture);
};

} // namespace engine::localization
