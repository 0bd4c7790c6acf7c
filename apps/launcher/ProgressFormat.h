#pragma once
// The texts of the terminal's progress line: byte counts, transfer speed, time left and the bar.
#include <cstdint>
#include <optional>
#include <string>

namespace launcher {

// "0 B" to "1023 B", then one decimal in binary units: "1.0 KiB", "1.5 MiB", "2.0 GiB", "1.0 TiB".
// A count that would round up to 1024 of a unit is shown in the next one; negatives count as 0.
std::string FormatBytes(std::int64_t bytes);
// FormatBytes of the rounded rate + "/s"; "--/s" when unknown.
std::string FormatSpeed(std::optional<double> bytesPerSecond);
// Whole seconds, rounded up: "m:ss" below an hour, "h:mm:ss" from there, ">99h" beyond 99 hours;
// "--:--" when unknown.
std::string FormatTimeLeft(std::optional<double> seconds);
// `width` cells between brackets, '#' for the part done: "[#####-----]". The fraction is
// clamped to [0, 1].
std::string ProgressBar(double fraction, int width);
// Seconds until `remaining` bytes are through at `bytesPerSecond`; none without a positive rate.
std::optional<double> TimeLeft(std::int64_t remaining, std::optional<double> bytesPerSecond);

} // namespace launcher
