/*
 * Covers the text form and the ordering of version numbers with two to four dotted parts. Parsing
 * turns text into numeric parts, printing writes them back, and comparison looks at both the
 * values and how many parts are present.
 */
#include "ScriptsGameCore/Common/VersionNumber.h"

#include <gtest/gtest.h>

#include <string>

namespace GameCore {
namespace {

TEST(VersionNumberTest, ParsesTwoToFourDecimalParts)
{
    struct Row {
        const char* text;
        int parts;
        // Differs from the input where a part has leading zeros: "01.002" is kept as the numbers 1
        // and 2 and prints as "1.2".
        std::string printed;
    };
    const Row rows[] = {
        {"1.2", 2, "1.2"},
        {"1.2.3", 3, "1.2.3"},
        {"1.2.3.7", 4, "1.2.3.7"},
        {"0.0", 2, "0.0"},
        {"01.002", 2, "1.2"},
        {"2147483647.0", 2, "2147483647.0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const VersionNumber version = VersionNumber::Parse(row.text);
        EXPECT_EQ(version.PartCount(), row.parts);
        EXPECT_EQ(version.ToString(), row.printed);
    }
}

TEST(VersionNumberTest, RejectsMalformedText)
{
    // The last two rows test range, not syntax: 2147483648 is one above the largest int32, and the
    // twenty nines do not fit in 64 bits either.
    const char* rows[] = {
        "", // no part at all
        ".", // the full version of a record with neither field
        "1", // one part
        "1.2.3.4.5", // five parts
        "1..2", // empty part
        "1.2.", // trailing empty part
        "-1.2", // negative
        "+1.2", // sign
        " 1.2", // space
        "1.2 ", // space
        "1.x", // not a number
        "1.2147483648", // beyond int32
        "1.99999999999999999999",
    };
    for (const char* text : rows) {
        SCOPED_TRACE(text);
        EXPECT_THROW(VersionNumber::Parse(text), VersionParseError);
    }
}

TEST(VersionNumberTest, AbsentPartsOrderBelowPresentOnes)
{
    struct Row {
        const char* lower;
        const char* higher;
    };
    // An absent part sorts below a present zero, so "1.2" comes before "1.2.0".
    const Row rows[] = {
        {"1.2", "1.2.0"},
        {"1.2.0", "1.2.0.0"},
        {"1.2", "1.2.0.0"},
        {"1.2.9", "1.2.10"}, // numeric, not text, order
        {"1.9.9.9", "2.0"},
        {"1.2.3.9", "1.2.3.10"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.lower) + " < " + row.higher);
        const VersionNumber lower = VersionNumber::Parse(row.lower);
        const VersionNumber higher = VersionNumber::Parse(row.higher);
        EXPECT_LT(lower.CompareTo(higher), 0);
        // The reverse comparison must change sign, or sorting would depend on argument order.
        EXPECT_GT(higher.CompareTo(lower), 0);
        EXPECT_NE(lower, higher);
    }
}

TEST(VersionNumberTest, EqualityNeedsTheSamePartCount)
{
    // Equality works on the parsed numbers, so "02" matches "2".
    EXPECT_EQ(VersionNumber::Parse("1.2.3"), VersionNumber::Parse("1.02.3"));
    EXPECT_EQ(VersionNumber::Parse("1.2.3").CompareTo(VersionNumber::Parse("1.2.3")), 0);
    EXPECT_NE(VersionNumber::Parse("1.2"), VersionNumber::Parse("1.2.0"));
}

} // namespace
} // namespace GameCore
