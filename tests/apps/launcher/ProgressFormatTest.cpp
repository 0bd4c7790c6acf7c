/*
 * Pins down the texts for sizes, speeds, times and bars, and the measurement that feeds them.
 * TransferRate turns samples of time and total bytes into an optional speed, and TimeLeft divides
 * the remaining bytes by it. An absent speed passes through as an absent time, which the
 * formatters show as dashes.
 */
#include "apps/launcher/ProgressFormat.h"

#include <cstdint>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "apps/launcher/TransferRate.h"

namespace {

using namespace launcher;

// Units step by 1024 and have one decimal, except plain bytes; a negative size counts as zero. PiB
// is the last unit, so the largest value, about 2^63 / 2^50, shows as 8192.0 PiB.
TEST(ProgressFormatTest, Bytes)
{
    const struct {
        std::int64_t bytes;
        const char* text;
    } cases[] = {
        {-5, "0 B"},
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},
        {1048575, "1.0 MiB"}, // 1023.999 KiB rounds up, so the next unit is used
        {1048576, "1.0 MiB"},
        {5 * 1048576 + 943718, "5.9 MiB"},
        {3LL * 1024 * 1024 * 1024, "3.0 GiB"},
        {std::numeric_limits<std::int64_t>::max(), "8192.0 PiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(FormatBytes(c.bytes), c.text);
    }
}

TEST(ProgressFormatTest, SpeedAndTimeLeft)
{
    EXPECT_EQ(FormatSpeed(std::nullopt), "--/s");
    EXPECT_EQ(FormatSpeed(1536.4), "1.5 KiB/s");
    EXPECT_EQ(FormatSpeed(-3.0), "0 B/s");
    EXPECT_EQ(FormatSpeed(std::numeric_limits<double>::infinity()), "--/s");

    const struct {
        std::optional<double> seconds;
        const char* text;
    } cases[] = {
        {std::nullopt, "--:--"},
        {-1.0, "--:--"},
        {0.0, "0:00"},
        {0.2, "0:01"}, // rounded up: never "0:00" while bytes are left
        {59.0, "0:59"},
        {61.5, "1:02"},
        {3599.0, "59:59"},
        {3600.0, "1:00:00"},
        {3 * 3600.0 + 5 * 60 + 9, "3:05:09"},
        {100 * 3600.0, ">99h"},
        {std::numeric_limits<double>::quiet_NaN(), "--:--"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatTimeLeft(c.seconds), c.text);
    }

    // 1000 bytes at 250 per second take 4 seconds. A zero speed gives no estimate instead of a
    // division by zero, and a negative remainder counts as done.
    EXPECT_EQ(TimeLeft(1000, 250.0), 4.0);
    EXPECT_EQ(TimeLeft(1000, 0.0), std::nullopt);
    EXPECT_EQ(TimeLeft(1000, std::nullopt), std::nullopt);
    EXPECT_EQ(TimeLeft(-10, 100.0), 0.0);
}

TEST(ProgressFormatTest, Bar)
{
    EXPECT_EQ(ProgressBar(0.0, 10), "[----------]");
    // 5.5 cells are rounded down to 5, so a bar looks full only when it is. Fractions outside 0 to
    // 1 are clamped, and NaN draws an empty bar.
    EXPECT_EQ(ProgressBar(0.55, 10), "[#####-----]");
    EXPECT_EQ(ProgressBar(1.0, 10), "[##########]");
    EXPECT_EQ(ProgressBar(7.0, 4), "[####]");
    EXPECT_EQ(ProgressBar(-1.0, 4), "[----]");
    EXPECT_EQ(ProgressBar(std::numeric_limits<double>::quiet_NaN(), 4), "[----]");
}

TEST(TransferRateTest, MeasuresOverTheWindowAndStartsOverOnANewDownload)
{
    TransferRate rate(5.0);
    EXPECT_EQ(rate.BytesPerSecond(), std::nullopt);
    rate.Add(10.0, 0);
    EXPECT_EQ(rate.BytesPerSecond(), std::nullopt);
    rate.Add(10.0, 500);
    EXPECT_EQ(rate.BytesPerSecond(), std::nullopt); // no time has passed
    rate.Add(12.0, 2000);
    // 2000 bytes since the sample at 10.0, over 2 seconds.
    EXPECT_DOUBLE_EQ(*rate.BytesPerSecond(), 1000.0);

    // A fast first stretch stops counting once it has left the window.
    rate.Add(16.0, 2400);
    rate.Add(22.0, 3000);
    // From 2400 at 16.0 to 3000 at 22.0 is 600 bytes in 6 seconds. Counted from the very start it
    // would be 3000 / 12 = 250.
    EXPECT_DOUBLE_EQ(*rate.BytesPerSecond(), 100.0);

    // A retry restarts the count from zero.
    rate.Add(23.0, 100);
    // A total below the previous one drops the old samples, and a single sample gives no speed.
    EXPECT_EQ(rate.BytesPerSecond(), std::nullopt);
    rate.Add(24.0, 600);
    EXPECT_DOUBLE_EQ(*rate.BytesPerSecond(), 500.0);
}

} // namespace
