/*
 * Checks the formatter that replaces placeholders in braces with arguments, local variables and
 * values from global groups. Each test fills a context, formats a text, and compares the result
 * with the problems or the variables and groups noted on the way. A placeholder that cannot be
 * resolved or formatted stays in the text as written and is reported, so a bad placeholder does
 * not spoil the rest.
 */
#include <gtest/gtest.h>

#include "engine/localization/SmartFormat.h"
#include "engine/localization/Variables.h"
#include "engine/localization/VariablesGroupAsset.h"
#include "tests/engine/localization/LocalizationFixture.h"

namespace engine::localization {
namespace {

// Supplies the local variables of a format call by passing each name lookup on to a plain variable
// list.
class Locals final : public IVariableGroup {
public:
    IVariable* TryGetVariable(std::string_view name) const override { return list.Find(name); }
    VariableList list;
};

class SmartFormatTest : public testing::LocalizationFixture {
protected:
    SmartFormatTest()
    {
        locals_.list.Add("name", std::make_shared<StringVariable>("Ann"));
        locals_.list.Add("count", std::make_shared<IntVariable>(3));
        locals_.list.Add("one", std::make_shared<IntVariable>(1));
        locals_.list.Add("ratio", std::make_shared<FloatVariable>(0.25f));
        locals_.list.Add("on", std::make_shared<BoolVariable>(true));
        // A variable named by a number fills that placeholder where no argument is.
        locals_.list.Add("9", std::make_shared<StringVariable>("nine"));
        // A nested group is itself a variable, which is what lets a dotted path such as
        // {stats.level} step into it and find 7.
        auto stats = std::make_shared<NestedVariablesGroup>();
        stats->InlineVariables().Add("level", std::make_shared<IntVariable>(7));
        locals_.list.Add("stats", stats);

        player_ = std::make_unique<VariablesGroupAsset>();
        player_->Add("name", std::make_shared<StringVariable>("Bo"));
        player_->Add("gold", std::make_shared<IntVariable>(1234567));
        global_ = std::make_unique<VariablesGroupAsset>();
        // The path global.player.name starts at the registered group, steps through this nested
        // variable into player_, and ends at "Bo".
        global_->Add("player", std::make_shared<NestedVariablesGroup>(Ref<VariablesGroupAsset>(player_.get())));
        LocalizationSettings::AddGlobalVariablesGroup("global", Ref<VariablesGroupAsset>(global_.get()));
    }

    std::string Format(const std::string& text, std::vector<std::string>* problems = nullptr)
    {
        SmartFormatContext context;
        context.arguments = arguments_;
        context.locals = &locals_;
        context.culture = "en";
        // May be null, as in calls that check only the text.
        context.problems = problems;
        return SmartFormat::Format(text, context);
    }

    // Placeholders count from zero: {0} is 5, {1} is 1234.5678, {2} is "x" and {3} is -7.
    std::vector<engine::Value> arguments_ {
        engine::Value(std::int32_t {5}), engine::Value(1234.5678), engine::Value("x"), engine::Value(-7)};
    Locals locals_;
    std::unique_ptr<VariablesGroupAsset> player_;
    std::unique_ptr<VariablesGroupAsset> global_;
};

TEST_F(SmartFormatTest, PlaceholdersShowArgumentsVariablesAndGlobalGroups)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    // D pads the digits and leaves the sign out of the count, so -7 with D3 is "-007". N0 rounds
    // 1234.5678 to "1,235", and N alone keeps two decimals. In the plural form, 3 takes the second
    // choice and {} becomes the number. In choose, "Ann" matches the first option and gives "A",
    // while 3 matches neither 1 nor 2 and falls to the extra last choice. {9} is past the four
    // arguments, so the variable named "9" is used.
    const Case cases[] = {
        {"plain text", "plain text"},
        {"{0}", "5"},
        {"{0:D2}:{3:D3}", "05:-007"},
        {"{1:N0}", "1,235"},
        {"{1:N}", "1,234.57"},
        {"{1:F1}", "1234.6"},
        {"{0:F1}", "5.0"},
        {"{ratio:P0}", "25%"},
        {"{0:X4}", "0005"},
        {"{2} and {0}", "x and 5"},
        {"Hi {name}, {count} new", "Hi Ann, 3 new"},
        {"{on}", "True"},
        {"{stats.level:D2}", "07"},
        {"{global.player.name} has {global.player.gold:N0}", "Bo has 1,234,567"},
        {"{count:plural:one item|{} items}", "3 items"},
        {"{one:plural:one item|{} items}", "one item"},
        {"{name:choose(Ann|Bo):A|B|?}", "A"},
        {"{count:choose(1|2):one|two|many}", "many"},
        {"{{literal}} {0}", "{literal} 5"},
        {"{9} {0}", "nine 5"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        EXPECT_EQ(Format(c.text, &problems), c.shown) << c.text;
        EXPECT_TRUE(problems.empty()) << c.text << ": " << (problems.empty() ? "" : problems.front());
    }
}

TEST_F(SmartFormatTest, WhatCannotBeShownIsKeptAsWrittenAndReported)
{
    struct Case {
        const char* text;
        const char* shown;
        const char* problem;
    };
    // A format must suit its value: D2 is refused for the fractional 1234.5678 and N0 for a
    // string. {7} has neither an argument nor a variable of that name. A stray closing brace is
    // kept and reported, but {0} after it is still replaced by 5.
    const Case cases[] = {
        {"Hi {nobody}!", "Hi {nobody}!", "unknown variable 'nobody'"},
        {"{global.player.nobody}", "{global.player.nobody}", "unknown variable"},
        {"{missing.group}", "{missing.group}", "unknown variable"},
        {"{7}", "{7}", "no argument 7"},
        {"{1:D2}", "{1:D2}", "does not fit"},
        {"{name:N0}", "{name:N0}", "does not fit"},
        {"{0:Q}", "{0:Q}", "does not fit"},
        {"open {0", "open {0", "not closed"},
        {"close } {0}", "close } 5", "closes nothing"},
        {"{}", "{}", "names nothing"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        EXPECT_EQ(Format(c.text, &problems), c.shown) << c.text;
        // Stops the test here if nothing was reported, since front() on an empty vector is
        // undefined.
        ASSERT_FALSE(problems.empty()) << c.text;
        EXPECT_NE(problems.front().find(c.problem), std::string::npos) << c.text << ": " << problems.front();
    }
}

TEST_F(SmartFormatTest, ItNotesTheVariablesAndGroupsItRead)
{
    std::vector<IVariable*> used;
    std::vector<VariablesGroupAsset*> groups;
    SmartFormatContext context;
    context.locals = &locals_;
    context.usedVariables = &used;
    context.usedGroups = &groups;
    // These notes tell a live string what to listen to. The walk through "player" counts as a
    // variable of its own, and {nobody} adds none.
    EXPECT_EQ(SmartFormat::Format("{name} {global.player.name} {nobody}", context), "Ann Bo {nobody}");
    ASSERT_EQ(used.size(), 3u) << "name, the nested group player and its name";
    EXPECT_EQ(used[0], locals_.list.Find("name"));
    EXPECT_EQ(used[2], player_->TryGetVariable("name"));
    // Groups are noted in the order the path enters them, outer before inner.
    EXPECT_EQ(groups, (std::vector<VariablesGroupAsset*> {global_.get(), player_.get()}));
}

TEST_F(SmartFormatTest, AGlobalGroupThatIsGoneCountsAsNone)
{
    // The settings' Ref does not keep the group alive, so once it is destroyed the name finds
    // nothing.
    global_.reset();
    EXPECT_EQ(Format("{global.player.name}"), "{global.player.name}");
    EXPECT_EQ(LocalizationSettings::GlobalVariablesGroup("global"), nullptr);
}

} // namespace
} // namespace engine::localization
