/*
 * Turns raw download numbers into short display texts. Missing, negative or non-finite input gets
 * a fixed fallback instead of an error: a placeholder, a zero or no value. TimeLeft feeds
 * FormatTimeLeft, and FormatSpeed builds on FormatBytes.
 */
#include "apps/launcher/ProgressFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace launcher {

std::string FormatBytes(std::int64_t bytes)
{
    bytes = std::max<std::int64_t>(bytes, 0);
    if (bytes < 1024) {
        return std::to_string(bytes) + " B";
    }
    static constexpr std::array<const char*, 5> kUnits {"KiB", "MiB", "GiB", "TiB", "PiB"};
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // Decided on the rounded value, so 1048575 bytes read "1.0 MiB" rather than "1024.0 KiB".
    while (unit + 1 < kUnits.size() && std::round(value * 10.0) / 10.0 >= 1024.0) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return text;
}

std::string FormatSpeed(std::optional<double> bytesPerSecond)
{
    if (!bytesPerSecond || !std::isfinite(*bytesPerSecond)) {
        return "--/s";
    }
    return FormatBytes(static_cast<std::int64_t>(std::llround(std::max(*bytesPerSecond, 0.0)))) + "/s";
}

std::string FormatTimeLeft(std::optional<double> seconds)
{
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0) {
        return "--:--";
    }
    // Tested before the cast below, so a huge estimate never reaches the integer conversion.
    // Exactly 99 hours still prints as "99:00:00".
    constexpr double kLimit = 99.0 * 3600.0;
    if (*seconds > kLimit) {
        return ">99h";
    }
    // Rounding up first lets the carry reach the minutes: 59.2 becomes 60 and prints "1:00".
    const auto whole = static_cast<long long>(std::ceil(*seconds));
    const long long hours = whole / 3600;
    const long long minutes = whole / 60 % 60;
    const long long secs = whole % 60;
    char text[32];
    if (hours > 0) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", hours, minutes, secs);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", minutes, secs);
    }
    return text;
}

std::string ProgressBar(double fraction, int width)
{
    width = std::max(width, 1);
    if (!std::isfinite(fraction)) {
        fraction = 0;
    }
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    // Rounded down, so the last cell fills only at 1.0: 0.99 of 40 cells is 39.
    const int done = static_cast<int>(std::floor(clamped * width));
    return "[" + std::string(static_cast<std::size_t>(done), '#')
        + std::string(static_cast<std::size_t>(width - done), '-') + "]";
}

std::optional<double> TimeLeft(std::int64_t remaining, std::optional<double> bytesPerSecond)
{
    // The negated comparison also turns away NaN, which a plain `<= 0` would let through.
    if (!bytesPerSecond || !(*bytesPerSecond > 0)) {
        return std::nullopt;
    }
    return static_cast<double>(std::max<std::int64_t>(remaining, 0)) / *bytesPerSecond;
}

} // namespace launcher
