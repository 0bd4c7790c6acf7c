/*
 * Pins down CultureFormat's static functions with fixed inputs and exact texts: resolving culture
 * codes, looking up names, and formatting Unix times and numbers. Unsuitable input leads to a
 * fallback or an empty result: an unknown culture becomes en, an unknown zone UTC, an out-of-range
 * month or time an empty string, and a format that does not suit its value nullopt. The time zone
 * override outlives the call that sets it, so the test using it also clears it.
 */
#include <gtest/gtest.h>

#include "engine/localization/CultureFormat.h"

namespace engine::localization {
namespace {

// 2024-01-15 14:05:09 UTC and 2024-07-04 03:07:00 UTC.
constexpr std::int64_t kWinter = 1705327509;
// The two instants lie on either side of New York's clock change, UTC-5 in January and UTC-4 in
// July, so one pattern shows both EST and EDT.
constexpr std::int64_t kSummer = 1720062420;

TEST(CultureFormatTest, CulturesFallBackToEnglishWhenUnknown)
{
    EXPECT_EQ(CultureFormat::ResolveCulture("zh-TW"), "zh-TW");
    // An underscore is accepted as the separator, and the resolved code comes back with a hyphen.
    EXPECT_EQ(CultureFormat::ResolveCulture("zh_TW"), "zh-TW");
    EXPECT_EQ(CultureFormat::ResolveCulture("fr"), "fr");
    EXPECT_EQ(CultureFormat::ResolveCulture("xx-YY"), "en");
    EXPECT_EQ(CultureFormat::ResolveCulture("not a code!"), "en");
    EXPECT_EQ(CultureFormat::ResolveCulture(""), "en");
    EXPECT_FALSE(CultureFormat::IsKnownCulture("xx"));
    EXPECT_EQ(CultureFormat::MonthName("xx", 1, true), "Jan");
}

TEST(CultureFormatTest, NamesAndDesignatorsComeFromTheCulture)
{
    EXPECT_EQ(CultureFormat::MonthName("en", 3, true), "Mar");
    EXPECT_EQ(CultureFormat::MonthName("en", 3, false), "March");
    EXPECT_EQ(CultureFormat::MonthName("zh", 3, false), "三月");
    // Months count from 1, so 13 is the first past the end. Days count from 0 for Sunday, so there
    // it is 7.
    EXPECT_EQ(CultureFormat::MonthName("en", 13, true), "");
    EXPECT_EQ(CultureFormat::DayName("en", 0, false), "Sunday");
    EXPECT_EQ(CultureFormat::DayName("en", 7, false), "");
    EXPECT_EQ(CultureFormat::AmDesignator("en"), "AM");
    EXPECT_EQ(CultureFormat::PmDesignator("en"), "PM");
    EXPECT_EQ(CultureFormat::AmDesignator("zh"), "上午");
    EXPECT_EQ(CultureFormat::PmDesignator("zh-TW"), "下午");
}

TEST(CultureFormatTest, UnixSecondsFormatInTheZoneWithTheCulturesNames)
{
    struct Case {
        std::int64_t seconds;
        const char* pattern;
        const char* culture;
        const char* zone;
        const char* shown;
    };
    // The zone can move the date: 03:07 UTC on 4 July is 23:07 on 3 July in New York. Hour 0 shows
    // as 12 with h, and quoted text such as 'day' is copied, not read as pattern letters. The last
    // four rows test the ends of the range: the first second of year 1 and the last of year 9999
    // format, one second beyond either gives an empty text.
    const Case cases[] = {
        {kWinter, "MMM.dd h:mm tt x", "en", "America/New_York", "Jan.15 9:05 AM EST"},
        {kSummer, "MMM.dd h:mm tt x", "en", "America/New_York", "Jul.03 11:07 PM EDT"},
        {kWinter, "MM月dd日 h:mm tt x", "zh", "Asia/Shanghai", "01月15日 10:05 下午 GMT+8"},
        {kSummer, "MM月dd日 h:mm tt x", "zh-TW", "Asia/Taipei", "07月04日 11:07 上午 GMT+8"},
        {kWinter, "yyyy-MM-dd HH:mm:ss", "en", "UTC", "2024-01-15 14:05:09"},
        {kWinter, "dddd, 'day' d", "en", "UTC", "Monday, day 15"},
        {0, "MMM.dd h:mm tt x", "en", "UTC", "Jan.01 12:00 AM UTC"},
        {kWinter, "h:mm x", "en", "No/Such_Zone", "2:05 UTC"},
        {-62135596800, "yyyy-MM-dd", "en", "UTC", "0001-01-01"},
        {253402300799, "yyyy-MM-dd HH:mm", "en", "UTC", "9999-12-31 23:59"},
        {-62135596801, "yyyy", "en", "UTC", ""},
        {253402300800, "yyyy", "en", "UTC", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CultureFormat::FormatUnixSeconds(c.seconds, c.pattern, c.culture, c.zone), c.shown)
            << c.pattern << " " << c.culture << " " << c.zone;
}

TEST(CultureFormatTest, TheDefaultZoneCanBeOverriddenAndFallsBackToUtc)
{
    CultureFormat::SetTimeZoneOverride("America/New_York");
    EXPECT_EQ(CultureFormat::DefaultTimeZone(), "America/New_York");
    EXPECT_EQ(CultureFormat::FormatUnixSeconds(kWinter, "h:mm tt x", "en"), "9:05 AM EST");
    CultureFormat::SetTimeZoneOverride("Nowhere/Land");
    EXPECT_EQ(CultureFormat::DefaultTimeZone(), "UTC");
    CultureFormat::SetTimeZoneOverride("");
    // With the override cleared, the zone depends on the machine, so the checks ask only for some
    // known zone and not for a name.
    EXPECT_FALSE(CultureFormat::DefaultTimeZone().empty());
    EXPECT_TRUE(CultureFormat::IsKnownTimeZone(CultureFormat::DefaultTimeZone()));
}

TEST(CultureFormatTest, NumberFormatsFollowTheirLetterOrRefuse)
{
    struct Case {
        engine::Value value;
        const char* format;
        const char* culture;
        std::optional<std::string> shown;
    };
    // Halves round away from zero: 2.5 gives 3, where rounding to even would give 2, and 0.125,
    // exact in binary, gives 0.13. D12 pads the ten digits of 3000000000 with two zeros. The
    // nullopt rows refuse a fraction for D, a string even when it holds digits, a bool, an unknown
    // letter and an overlong precision.
    const Case cases[] = {
        {engine::Value(2.5), "F0", "en", "3"},
        {engine::Value(-2.5), "F0", "en", "-3"},
        {engine::Value(0.125f), "F2", "en", "0.13"},
        {engine::Value(1234567), "N0", "en", "1,234,567"},
        {engine::Value(1234.5), "N1", "de", "1.234,5"},
        {engine::Value(std::int64_t {3000000000}), "D12", "en", "003000000000"},
        {engine::Value(255), "x", "en", "ff"},
        {engine::Value(12345.678), "E2", "en", "1.23E+004"},
        {engine::Value(0.5), "P1", "en", "50.0%"},
        {engine::Value(42), "", "en", "42"},
        {engine::Value(1.5), "D2", "en", std::nullopt},
        {engine::Value("12"), "N0", "en", std::nullopt},
        {engine::Value(true), "D", "en", std::nullopt},
        {engine::Value(12), "Z9", "en", std::nullopt},
        {engine::Value(12), "D1234", "en", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CultureFormat::FormatNumber(c.value, c.format, c.culture), c.shown)
            << c.value.ToString() << " " << c.format;
}

} // namespace
} // namespace engine::localization
