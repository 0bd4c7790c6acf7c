/*
 * Checks how a number of seconds becomes clock digits, when the variable announces a change, and
 * that it can be built from authored fields. The tests work on the variable alone, without an
 * engine or a locale. Text is computed when asked for, from the seconds and the short flag held at
 * that moment, whereas only a change of seconds raises the event.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScriptsGameCore/Localization/TimeSpanVariable.h"
#include "engine/core/RecordRegistry.h"

namespace GameCore::testing {
namespace {

struct DurationCase {
    const char* name;
    std::int32_t seconds;
    bool shortForm;
    const char* text;
};

// Whole days are dropped and hours appear only when the remainder has at least one: 90061 is 86400
// + 3661, giving 01:01:01. Negative values keep a sign on each part and count as below one hour.
// The smallest 32-bit value leaves -11648 seconds, that is -3 h, -14 min and -8 s, shown as
// -14:-08. It is written as a subtraction because 2147483648 does not fit an int.
TEST(TimeSpanVariable, ShowsClockDigits)
{
    const DurationCase cases[] = {
        {"zero", 0, false, "00:00"},
        {"under a minute", 59, false, "00:59"},
        {"last second of an hour", 3599, false, "59:59"},
        {"one hour", 3600, false, "01:00:00"},
        {"last second of a day", 86399, false, "23:59:59"},
        {"a whole day is dropped", 86400, false, "00:00"},
        {"a day and an hour", 90061, false, "01:01:01"},
        {"negative seconds keep their sign", -59, false, "00:-59"},
        {"negative hour is below one", -3661, false, "-01:-01"},
        {"short minutes and seconds", 125, true, "2:05"},
        {"short drops the hours", 3661, true, "1:01"},
        {"short over a day", 90061, true, "1:01"},
        {"short negative", -3661, true, "-1:-01"},
        {"largest value", 2147483647, false, "03:14:07"},
        {"smallest value shows no negative hours", -2147483647 - 1, false, "-14:-08"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimeSpanVariable variable;
        variable.SetSeconds(c.seconds);
        variable.SetIsShortForm(c.shortForm);
        EXPECT_EQ(variable.GetSourceValue("").AsString(), c.text);
        // The selector has no influence on the text.
        EXPECT_EQ(variable.GetSourceValue("ignored.selector").AsString(), c.text);
    }
}

TEST(TimeSpanVariable, RaisesValueChangedOnlyWhenTheSecondsChange)
{
    TimeSpanVariable variable;
    int raised = 0;
    engine::localization::IVariable* sender = nullptr;
    auto connection = variable.ValueChanged().Connect([&](engine::localization::IVariable& v) {
        ++raised;
        sender = &v;
    });

    variable.SetSeconds(0);
    EXPECT_EQ(raised, 0) << "the value it already holds";
    variable.SetSeconds(10);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(sender, &variable);
    variable.SetSeconds(10);
    EXPECT_EQ(raised, 1);
    variable.SetIsShortForm(true);
    EXPECT_EQ(raised, 1) << "the form changes the text at the next refresh only";
    EXPECT_EQ(variable.GetSourceValue("").AsString(), "0:10");
}

TEST(TimeSpanVariable, IsAnAuthoredRecord)
{
    const engine::RecordType* type = engine::RecordRegistry::Find("GameCore.TimeSpanVariable");
    ASSERT_NE(type, nullptr);
    auto record = type->Create();
    nlohmann::ordered_json fields = {{"_seconds", 3600}, {"_isShortForm", false}};
    // The last argument resolves references to objects; neither field is one, so returning null is
    // enough.
    engine::detail::ReadRecordFields(type->Fields(), record.get(), fields, [](const nlohmann::ordered_json&) {
        return static_cast<engine::Object*>(nullptr);
    });
    auto* variable = dynamic_cast<TimeSpanVariable*>(record.get());
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->GetSourceValue("").AsString(), "01:00:00");
}

} // namespace
} // namespace GameCore::testing
