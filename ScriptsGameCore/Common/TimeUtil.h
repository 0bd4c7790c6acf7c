#pragma once

#include <chrono>
#include <cstdint>

namespace GameCore {

// The clock that stamps exception records and analytics events.
class TimeUtil {
public:
    TimeUtil() = delete;

    // Whole seconds since 1970-01-01 00:00:00 UTC, from the current UTC time. Despite the name
    // no local time-zone offset is applied: the server side compares stamps from every device.
    static std::int64_t GetLocalTime();

    // The same count for a given instant, truncated toward zero through whole milliseconds, so
    // 00:00:00.999 is 0 and 00:00:01.000 is 1 (and half a second before the epoch is 0 too).
    static std::int64_t GetLocalTime(std::chrono::system_clock::time_point utcNow);

private:
    static const std::chrono::system_clock::time_point unixEpoch;
};

} // namespace GameCore
