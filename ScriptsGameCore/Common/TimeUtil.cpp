/*
 * Counts seconds from a fixed epoch: the parameterless form reads the clock and defers to the
 * other, where 1999.7 ms is cut to 1999 and then to 1.
 */
#include "ScriptsGameCore/Common/TimeUtil.h"

namespace GameCore {

constinit const std::chrono::system_clock::time_point TimeUtil::unixEpoch
    = std::chrono::sys_days {std::chrono::year {1970} / std::chrono::January / 1};

std::int64_t TimeUtil::GetLocalTime() { return GetLocalTime(std::chrono::system_clock::now()); }

std::int64_t TimeUtil::GetLocalTime(std::chrono::system_clock::time_point utcNow)
{
    const std::chrono::duration<double, std::milli> elapsed = utcNow - unixEpoch;
    const auto wholeMilliseconds = static_cast<std::int64_t>(elapsed.count());
    return wholeMilliseconds / 1000;
}

} // namespace GameCore
