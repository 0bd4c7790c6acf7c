/*
 * Checks how a Unix time is shown in the culture of the selected locale and the zone in force, and
 * when the variable announces a change. Both the selected locale and the zone override are static
 * state, so Show sets the two before each reading and the fixture resets the zone afterwards. The
 * locales can be added only once the engine member exists.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScriptsGameCore/Localization/UnixSecondVariable.h"
#include "engine/core/Engine.h"
#include "engine/localization/CultureFormat.h"
#include "engine/localization/LocalizationSettings.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace GameCore::testing {
namespace {

using engine::localization::CultureFormat;
using engine::localization::Locale;
using engine::localization::LocalizationSettings;

class UnixSecondVariableTest : public ::testing::Test {
protected:
    UnixSecondVariableTest()
    {
        // xx-YY is a locale that can be selected although no culture data exists for it, which the
        // fallback case needs.
        for (const char* code : {"en", "zh", "zh-TW", "fr", "xx-YY"})
            LocalizationSettings::AvailableLocales().AddLocale(std::make_unique<Locale>(code, code));
    }
    ~UnixSecondVariableTest() override { CultureFormat::SetTimeZoneOverride(""); }

    // Formats through a fresh variable, so no case sees seconds left by another. A null code
    // clears the selection.
    static std::string Show(const char* code, const char* zone, std::int64_t seconds)
    {
        LocalizationSettings::SetSelectedLocale(code ? LocalizationSettings::AvailableLocales().GetLocale(code) : nullptr);
        CultureFormat::SetTimeZoneOverride(zone);
        UnixSecondVariable variable;
        variable.SetSeconds(seconds);
        return variable.GetSourceValue("").AsString();
    }

    // Declared before the engine, which takes its path; the engine is therefore destroyed first,
    // while the folder still exists.
    gctest::TempDir dir;
    engine::Engine engine {gctest::TestEngineOptions(dir.Path())};
};

TEST_F(UnixSecondVariableTest, ShowsTheLocalTimeInTheSelectedCulture)
{
    // 1700000000 is 2023-11-14 22:13:20 UTC; 1690000000 is 2023-07-22 04:26:40 UTC.
    struct Case {
        const char* name;
        const char* code; // nullptr: no locale selected
        const char* zone;
        std::int64_t seconds;
        const char* text;
    };
    // Shanghai is 8 hours ahead, so 22:13 on the 14th becomes 6:13 on the 15th. The year is not
    // shown, so 0 (1970) and 4102444800 (2100) give the same text. 253402300800 is the first
    // second of year 10000 and -62135596801 the last one before year 1; both yield an empty text.
    const Case cases[] = {
        {"en in UTC", "en", "UTC", 1700000000, "Nov.14 10:13 PM UTC"},
        {"en east of UTC, next day", "en", "Asia/Shanghai", 1700000000, "Nov.15 6:13 AM GMT+8"},
        {"zh: month and day digits with 月 and 日", "zh", "Asia/Shanghai", 1700000000, "11月15日 6:13 上午 GMT+8"},
        {"zh-TW: the same pattern, its own designators", "zh-TW", "Asia/Taipei", 1690000000,
            "07月22日 12:26 下午 GMT+8"},
        {"daylight saving in summer", "en", "America/New_York", 1690000000, "Jul.22 12:26 AM EDT"},
        {"standard time in winter", "en", "America/New_York", 1700000000, "Nov.14 5:13 PM EST"},
        {"no selected locale formats in en", nullptr, "UTC", 0, "Jan.01 12:00 AM UTC"},
        {"a culture the data does not know formats in en", "xx-YY", "UTC", 0, "Jan.01 12:00 AM UTC"},
        {"a zone the database does not know is UTC", "en", "Mars/Olympus_Mons", 0, "Jan.01 12:00 AM UTC"},
        {"before 1970", "en", "UTC", -86400, "Dec.31 12:00 AM UTC"},
        {"beyond 32 bits", "en", "UTC", 4102444800, "Jan.01 12:00 AM UTC"},
        {"past the calendar's range", "en", "UTC", 253402300800, ""},
        {"before the calendar's range", "en", "UTC", -62135596801, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Show(c.code, c.zone, c.seconds), c.text);
    }
}

TEST_F(UnixSecondVariableTest, RaisesValueChangedOnlyWhenTheSecondsChange)
{
    UnixSecondVariable variable;
    int raised = 0;
    auto connection = variable.ValueChanged().Connect([&](engine::localization::IVariable& v) {
        EXPECT_EQ(&v, &variable);
        ++raised;
    });
    variable.SetSeconds(0);
    // Larger than 2147483647, so a value cut to 32 bits would fail the last check. Setting it
    // twice raises the event once, and the initial 0 raises none.
    variable.SetSeconds(3000000000);
    variable.SetSeconds(3000000000);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(variable.seconds(), 3000000000);
}

} // namespace
} // namespace GameCore::testing
