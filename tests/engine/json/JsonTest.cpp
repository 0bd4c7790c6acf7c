/*
 * Checks engine::json from three sides: records whose members are listed with the GC_JSON_FIELDS
 * macros, plain parsing, and writing. The record tests push the fixture structs through ToJson and
 * FromJson and look at key order, defaults, nesting and number ranges. Bad input has to surface as
 * JsonError, which says where the trouble is: Key() holds a dotted member path when a value does
 * not suit its member, and Offset() a byte position when the text cannot be parsed. Each test
 * builds its own values, so their order does not matter.
 */
#include "engine/json/Json.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fixtures {

// Declared out of alphabetical order on purpose: written JSON must follow declaration order.
struct Entry {
    // The first three defaults are values that zero-initialisation would not give, so a test can
    // tell a member left alone from one that was reset.
    std::string zeta = "z-default";
    std::int64_t alpha = 7;
    float mid = -1.0F;
    // An empty optional is still written, as null, and its key is not left out.
    std::optional<std::string> note;
};
// The names become the JSON keys as spelled, so renaming a member changes the written format and
// the literals in the tests.
GC_JSON_FIELDS(Entry, zeta, alpha, mid, note)

struct Holder {
    int version = 1;
    Entry single;
    std::vector<Entry> entries;
};
// single and entries are converted through Entry's own field list; an error inside them gets a
// joined path such as single.alpha.
GC_JSON_FIELDS(Holder, version, single, entries)

class Sealed {
public:
    Sealed() = default;
    Sealed(int a, std::string b) : _count(a), _label(std::move(b)) { }
    int Count() const { return _count; }
    const std::string& Label() const { return _label; }

private:
    int _count = 0;
    std::string _label;
    // Placed inside the class so that the generated code can reach the private members. The keys
    // keep their leading underscore.
    GC_JSON_FIELDS_INTRUSIVE(Sealed, _count, _label)
};

} // namespace fixtures

namespace engine::json {
namespace {

using fixtures::Entry;
using fixtures::Holder;

TEST(JsonFields, WritesKeysInDeclaredOrder)
{
    Entry entry;
    entry.zeta = "z";
    entry.alpha = 3;
    // 0.5 has an exact binary form, so the expected text does not hinge on how a float is rounded
    // for printing.
    entry.mid = 0.5F;
    EXPECT_EQ(ToJson(entry), R"({"zeta":"z","alpha":3,"mid":0.5,"note":null})");
}

TEST(JsonFields, PrettyWritingKeepsOrderAndIndents)
{
    Holder holder;
    // The keys arrive as b, a and must leave in that order, so Json may not sort them. The 2 is
    // the number of spaces per level.
    EXPECT_EQ(WritePretty(Json::parse(R"({"b":1,"a":[2]})"), 2), "{\n  \"b\": 1,\n  \"a\": [\n    2\n  ]\n}");
    const std::string pretty = ToJson(holder, true);
    EXPECT_LT(pretty.find("\"version\""), pretty.find("\"single\""));
    EXPECT_LT(pretty.find("\"single\""), pretty.find("\"entries\""));
    EXPECT_NE(pretty.find('\n'), std::string::npos);
    // None of Holder's default values contains a space, so one found here could only come from the
    // writer.
    EXPECT_EQ(ToJson(holder).find(' '), std::string::npos);
}

TEST(JsonFields, MissingKeysKeepDefaultsAndExtraKeysAreIgnored)
{
    // Only alpha is present, so the other members must keep what Entry's initialisers gave them.
    // The array under the unknown key is skipped without an error.
    const Entry entry = FromJson<Entry>(R"({"alpha": 42, "unknown": [1, 2]})");
    EXPECT_EQ(entry.alpha, 42);
    EXPECT_EQ(entry.zeta, "z-default");
    EXPECT_FLOAT_EQ(entry.mid, -1.0F);
    EXPECT_FALSE(entry.note.has_value());
}

TEST(JsonFields, OverwriteChangesOnlyPresentMembers)
{
    Entry entry;
    // If the overwrite started from a fresh Entry, zeta would come back as z-default and not as
    // kept.
    entry.zeta = "kept";
    entry.alpha = 1;
    FromJsonOverwrite(R"({"alpha": 2})", entry);
    EXPECT_EQ(entry.zeta, "kept");
    EXPECT_EQ(entry.alpha, 2);
}

TEST(JsonFields, RoundTripOfNestedRecordsAndLists)
{
    Holder holder;
    holder.version = 9;
    holder.single.zeta = "one";
    holder.single.note = "text";
    // Element 0 stays at its defaults, so mixing up the two elements would show in the checks on
    // entries[1].
    holder.entries.resize(2);
    // This is 2^53 + 1: a detour through double would round it to 9007199254740992 and the
    // comparison after reading would fail.
    holder.entries[1].alpha = INT64_C(9007199254740993); // beyond a double's exact range
    holder.entries[1].mid = 1.25F;

    const Holder back = FromJson<Holder>(ToJson(holder));
    EXPECT_EQ(back.version, 9);
    EXPECT_EQ(back.single.zeta, "one");
    EXPECT_EQ(back.single.note, std::optional<std::string>("text"));
    ASSERT_EQ(back.entries.size(), 2U);
    EXPECT_EQ(back.entries[1].alpha, INT64_C(9007199254740993));
    EXPECT_FLOAT_EQ(back.entries[1].mid, 1.25F);
}

TEST(JsonFields, PrivateMembersThroughTheIntrusiveForm)
{
    const std::string text = ToJson(fixtures::Sealed(3, "x"));
    EXPECT_EQ(text, R"({"_count":3,"_label":"x"})");
    const auto back = FromJson<fixtures::Sealed>(text);
    EXPECT_EQ(back.Count(), 3);
    EXPECT_EQ(back.Label(), "x");
}

TEST(JsonFields, WrongTypesNameTheKeyPath)
{
    struct Row {
        const char* name;
        const char* text;
        const char* key;
    };
    // A path joins member names with dots and carries no list index: in the third row the fault is
    // in element 1, yet the key is entries.zeta. Element 0 is an empty object, which is valid
    // because absent keys are allowed.
    const Row rows[] = {
        {"top-level member", R"({"version": "one"})", "version"},
        {"nested record member", R"({"single": {"alpha": "x"}})", "single.alpha"},
        {"member of a list element", R"({"entries": [{}, {"zeta": 5}]})", "entries.zeta"},
        {"record that is not an object", R"({"single": 12})", "single"},
        {"null for a plain member", R"({"version": null})", "version"},
        {"list that is not an array", R"({"entries": {"a": 1}})", "entries"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            FromJson<Holder>(row.text);
            // ADD_FAILURE records the failure and goes on, so the remaining rows still run; FAIL
            // would return from the test.
            ADD_FAILURE() << "no error raised";
        } catch (const JsonError& error) {
            EXPECT_EQ(error.Key(), row.key);
            EXPECT_NE(std::string(error.what()).find(std::string("\"") + row.key + "\""), std::string::npos)
                << error.what();
            // The JSON library starts its own messages with this prefix, so its absence shows that
            // the error was reworded and not passed through.
            EXPECT_EQ(std::string(error.what()).find("[json.exception"), std::string::npos) << error.what();
        }
    }
}

TEST(JsonFields, RecordFromNonObjectRaises)
{
    // The mismatch sits at the root or in an element of a bare list, where no member name encloses
    // it, and must raise the same error type.
    EXPECT_THROW(FromJson<Holder>("[1, 2]"), JsonError);
    EXPECT_THROW(FromJson<std::vector<Entry>>(R"([{}, 3])"), JsonError);
    EXPECT_THROW(FromJson<std::vector<int>>(R"({"a": 1})"), JsonError);
}

TEST(JsonParse, ErrorsCarryThePosition)
{
    try {
        Parse("{\n  \"a\": 1,\n  \"b\" x\n}", "settings.json");
        FAIL() << "no error raised";
    } catch (const JsonError& error) {
        const std::string message = error.what();
        // rfind with start 0 can match only at the beginning, which makes this a prefix test.
        EXPECT_EQ(message.rfind("settings.json: invalid JSON", 0), 0U) << message;
        EXPECT_NE(message.find("line 3, column 7"), std::string::npos) << message;
        ASSERT_TRUE(error.Offset().has_value());
        EXPECT_EQ(*error.Offset(), 18U);
        EXPECT_TRUE(error.Key().empty());
    }
}

TEST(JsonParse, RejectsEmptyAndTruncatedText)
{
    // Covers text without a value, text that stops inside an object, an array or a literal, and a
    // complete value followed by more, which must not pass as just the first value.
    for (const char* text : {"", "   ", "{\"a\": ", "[1, 2", "nul", "{} extra"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Parse(text), JsonError);
    }
}

TEST(JsonParse, NestingBeyondTheLimitIsAnErrorNotACrash)
{
    // Writing or copying a parsed document recurses once per level: a damaged file or a hostile
    // reply nested deeply enough would overflow the stack there.
    const auto nested = [](std::size_t depth, char open, char close) {
        std::string text(depth, open);
        // An object needs a key and a value to nest, so its text is rebuilt from repeated openings
        // around an innermost 1. Depth 2 gives {"k":{"k":1}}.
        if (open == '{') {
            text.clear();
            for (std::size_t i = 0; i < depth; ++i)
                text += "{\"k\":";
            return text + "1" + std::string(depth, close);
        }
        return text + std::string(depth, close);
    };
    const std::string atLimit = nested(kMaxNestingDepth, '[', ']');
    const Json kept = Parse(atLimit);
    // The limit itself is still allowed. The inner Json(kept) makes a copy, so copying and writing
    // both run at the full depth.
    EXPECT_EQ(WriteCompact(Json(kept)), atLimit);
    // One level over the limit, then far over it for arrays and for objects. The last text begins
    // with a string of brackets, so counting must pick up again once that string closes.
    for (const std::string& text : {nested(kMaxNestingDepth + 1, '[', ']'), nested(200000, '[', ']'),
             nested(200000, '{', '}'), "[\"[[[[\", " + nested(200000, '[', ']') + "]"}) {
        SCOPED_TRACE(text.substr(0, 12));
        try {
            Parse(text, "reply");
            FAIL() << "no error raised";
        } catch (const JsonError& error) {
            EXPECT_NE(std::string(error.what()).find("nested deeper than"), std::string::npos) << error.what();
            ASSERT_TRUE(error.Offset().has_value());
        }
    }
    // Brackets inside strings do not count.
    EXPECT_NO_THROW(Parse("[\"" + std::string(100000, '[') + "\\\"{\"]"));
}

TEST(JsonWrite, InvalidUtf8IsAnError)
{
    Json value = Json::object();
    // These two bytes cannot occur in valid UTF-8. Storing them raises nothing; the fault appears
    // on writing, and both writers must turn it into a JsonError.
    value["bad"] = std::string("\xff\xfe", 2);
    EXPECT_THROW(WriteCompact(value), JsonError);
    EXPECT_THROW(WritePretty(value), JsonError);
}

TEST(JsonOptional, NullAndValueBothWays)
{
    std::optional<int> none;
    EXPECT_EQ(ToJsonValue(none), Json(nullptr));
    EXPECT_EQ(FromJsonValue<std::optional<int>>(Json(4)), std::optional<int>(4));
    EXPECT_EQ(FromJsonValue<std::optional<int>>(Json(nullptr)), std::nullopt);
    // Null reads as empty, but a value of another type is still an error and does not quietly
    // become empty.
    EXPECT_THROW(FromJsonValue<std::optional<int>>(Json("x")), JsonError);
}

} // namespace
} // namespace engine::json

namespace fixtures {

struct Numbers {
    int code = 0;
    std::uint32_t count = 0;
    std::int64_t big = 0;
    float ratio = 0;
    std::vector<int> list;
    std::optional<int> maybe;
};
GC_JSON_FIELDS(Numbers, code, count, big, ratio, list, maybe)

} // namespace fixtures

namespace engine::json {
namespace {

// A double ends near 1.8e308, so these overflow at the root, as a negative list element and deep
// inside an object.
TEST(JsonParse, NumbersBeyondADoubleAreJsonErrorsWithTheirPlace)
{
    // The library reports these as range errors, not syntax errors; they must not escape as such.
    for (const std::string text : {"1e400", "[1, -1e400]", "{\"a\":{\"b\":[2e999]}}"}) {
        SCOPED_TRACE(text);
        try {
            Parse(text, "save.json");
            ADD_FAILURE() << "no error";
        } catch (const JsonError& error) {
            EXPECT_NE(std::string(error.what()).find("save.json: "), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("at byte"), std::string::npos) << error.what();
            EXPECT_TRUE(error.Offset().has_value());
        }
    }
}

TEST(JsonFields, NumbersThatDoNotFitTheirMemberAreErrorsOfThatMember)
{
    struct Case {
        const char* text;
        const char* key;
    };
    // The integer cases for code and count sit one step past the limits of int and uint32_t.
    // 18446744073709551615 fits an unsigned 64-bit integer but not int64_t, which ends near
    // 9.22e18, and 9.3e18 crosses the same limit in floating form. 1e39 is above the largest
    // float, about 3.4e38. Fractions are refused, not truncated, and a bad list element is
    // reported under the list's key.
    const Case cases[] = {
        {R"({"code":1e10})", "code"},
        {R"({"code":2147483648})", "code"},
        {R"({"code":-2147483649})", "code"},
        {R"({"code":1.5})", "code"},
        {R"({"count":-1})", "count"},
        {R"({"count":-1.5})", "count"},
        {R"({"count":4294967296})", "count"},
        {R"({"big":18446744073709551615})", "big"},
        {R"({"big":9.3e18})", "big"},
        {R"({"ratio":1e39})", "ratio"},
        {R"({"ratio":"x"})", "ratio"},
        {R"({"list":[1, 2, 1e30]})", "list"},
        {R"({"maybe":0.25})", "maybe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            FromJson<fixtures::Numbers>(c.text);
            ADD_FAILURE() << "no error";
        } catch (const JsonError& error) {
            EXPECT_EQ(error.Key(), c.key) << error.what();
        }
    }
}

TEST(JsonFields, NumbersThatFitAreRead)
{
    // The counterpart to the cases above, with values at or just inside the limits. 2.0 is
    // accepted for an int because it has no fractional part, while 1.5 is refused.
    const auto read = FromJson<fixtures::Numbers>(
        R"({"code":-2147483648,"count":4294967295,"big":-9223372036854775808,"ratio":3.4e38,"list":[1,2.0],"maybe":7})");
    EXPECT_EQ(read.code, std::numeric_limits<int>::min());
    EXPECT_EQ(read.count, 4294967295U);
    EXPECT_EQ(read.big, std::numeric_limits<std::int64_t>::min());
    EXPECT_FLOAT_EQ(read.ratio, 3.4e38F);
    EXPECT_EQ(read.list, (std::vector<int> {1, 2}));
    EXPECT_EQ(read.maybe, 7);
}

} // namespace
} // namespace engine::json
