/*
 * Converts system clock time points to whole seconds since the 1970 epoch and compares them with
 * known results. The first test feeds fixed points through a table, so its outcome does not depend
 * on when it runs. The second takes a live stamp between two readings of the same clock.
 */
#include "ScriptsGameCore/Common/TimeUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace GameCore {
namespace {

using std::chrono::milliseconds;
using std::chrono::sys_days;
using std::chrono::system_clock;

TEST(TimeUtilTest, TruncatesThroughWholeMillisecondsTowardZero)
{
    const system_clock::time_point epoch = sys_days {std::chrono::year {1970} / std::chrono::January / 1};
    struct Row {
        const char* name;
        system_clock::time_point at;
        std::int64_t expected;
    };
    // The rows before the epoch separate truncation from rounding down: -1500 ms must give -1,
    // where a floor would give -2, and -500 ms must give 0, not -1.
    const Row rows[] = {
        {"epoch", epoch, 0},
        {"last millisecond of the first second", epoch + milliseconds(999), 0},
        {"first second", epoch + milliseconds(1000), 1},
        {"sub-millisecond part is dropped", epoch + milliseconds(1999) + std::chrono::microseconds(999), 1},
        {"half a second before the epoch", epoch - milliseconds(500), 0},
        {"one and a half seconds before the epoch", epoch - milliseconds(1500), -1},
        {"a later date", sys_days {std::chrono::year {2024} / std::chrono::January / 1} + milliseconds(250),
            1704067200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TimeUtil::GetLocalTime(row.at), row.expected);
    }
}

TEST(TimeUtilTest, CurrentTimeIsTheUtcClock)
{
    // Cut to whole seconds like the stamp itself; a bound with a finer unit could exceed a stamp
    // taken in the same second.
    const auto before = std::chrono::duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch());
    const std::int64_t stamp = TimeUtil::GetLocalTime();
    const auto after = std::chrono::duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch());
    EXPECT_GE(stamp, before.count());
    EXPECT_LE(stamp, after.count());
}

} // namespace
} // namespace GameCore
