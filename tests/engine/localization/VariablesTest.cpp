/*
 * Checks the variables that feed localized texts, alone and collected in group assets. Setting a
 * value raises a change only if it differs, and a group reports additions and removals separately
 * from the value changes of its members. Group assets are built from JSON records through the
 * config registry and written back the same way, with bad entries logged instead of failing the
 * whole asset.
 */
#include <gtest/gtest.h>

#include "engine/content/ConfigAsset.h"
#include "engine/localization/LocalizationRecords.h"
#include "engine/localization/Variables.h"
#include "engine/localization/VariablesGroupAsset.h"
#include "tests/support/LogRecorder.h"

namespace engine::localization {
namespace {

using engine::json::Json;

TEST(VariablesTest, AValueChangeIsRaisedOnlyWhenTheValueDiffers)
{
    IntVariable count(1);
    int raised = 0;
    Connection c = count.ValueChanged().Connect([&](IVariable& v) {
        EXPECT_EQ(&v, &count);
        ++raised;
    });
    // The variable starts at 1, so of the three calls only the first SetValue(2) changes anything.
    count.SetValue(1);
    count.SetValue(2);
    count.SetValue(2);
    EXPECT_EQ(raised, 1);
    // An empty selector asks for the variable's own value, not for a member of it.
    EXPECT_EQ(count.GetSourceValue({}), engine::Value(2));

    VariablesGroupAsset group;
    NestedVariablesGroup nested;
    int groupRaised = 0;
    Connection c2 = nested.ValueChanged().Connect([&](IVariable&) { ++groupRaised; });
    nested.SetGroup(Ref<VariablesGroupAsset>(&group));
    // Setting the same group again is no change, so the count stays at one.
    nested.SetGroup(Ref<VariablesGroupAsset>(&group));
    EXPECT_EQ(groupRaised, 1);
}

TEST(VariablesTest, AGroupAssetReadsItsVariablesFromContentAndWalksNestedGroups)
{
    // The type names used in the records below must be known before the asset is created.
    RegisterLocalizationTypes();
    gctest::LogRecorder log;
    // Seven entries: five good ones, "odd" of an unknown type, and "wrong" whose text value does
    // not fit an integer.
    const Json fields = {{"variables",
        {{"name", {{"type", "engine.localization.StringVariable"}, {"fields", {{"value", "Ann"}}}}},
            {"level", {{"type", "engine.localization.IntVariable"}, {"fields", {{"value", 3}}}}},
            {"ratio", {{"type", "engine.localization.FloatVariable"}, {"fields", {{"value", 0.5}}}}},
            {"vip", {{"type", "engine.localization.BoolVariable"}, {"fields", {{"value", true}}}}},
            {"stats",
                {{"type", "engine.localization.NestedVariablesGroup"},
                    {"fields",
                        {{"variables",
                            {{"hp", {{"type", "engine.localization.IntVariable"}, {"fields", {{"value", 9}}}}}}}}}}},
            {"odd", {{"type", "engine.localization.NoSuchKind"}}},
            {"wrong", {{"type", "engine.localization.IntVariable"}, {"fields", {{"value", "text"}}}}}}}};
    auto asset = content::ConfigRegistry::Create("engine.localization.VariablesGroupAsset", fields, "Globals");
    auto* group = dynamic_cast<VariablesGroupAsset*>(asset.get());
    ASSERT_NE(group, nullptr);
    // Names keep the order of the document; "odd" is missing, while "wrong" stays in the group
    // with the default 0.
    EXPECT_EQ(group->Names(), (std::vector<std::string> {"name", "level", "ratio", "vip", "stats", "wrong"}));
    EXPECT_EQ(log.Count(LogType::Error), 2) << "the unknown kind is left out, the bad field keeps its default";
    EXPECT_EQ(dynamic_cast<IntVariable*>(group->TryGetVariable("wrong"))->Value(), 0);
    auto* stats = dynamic_cast<NestedVariablesGroup*>(group->TryGetVariable("stats"));
    ASSERT_NE(stats, nullptr);
    // On a nested group the selector is a member's name, and an unknown one gives a null value.
    EXPECT_EQ(stats->GetSourceValue("hp"), engine::Value(9));
    EXPECT_TRUE(stats->GetSourceValue("mp").IsNull());

    // A group's Changed tells of additions and removals, not of value changes.
    int changes = 0;
    Connection c = group->Changed().Connect([&] { ++changes; });
    group->Add("extra", std::make_shared<StringVariable>("x"));
    dynamic_cast<StringVariable*>(group->TryGetVariable("name"))->SetValue("Bo");
    EXPECT_TRUE(group->Remove("extra"));
    EXPECT_FALSE(group->Remove("extra"));
    group->Add("null", nullptr);
    // Adding and removing "extra" are the two changes. The new value of "name", the second removal
    // and the null variable raise nothing.
    EXPECT_EQ(changes, 2);

    const Json written = content::ConfigRegistry::Write(*group);
    // Writing uses the current value, "Bo", not the "Ann" that was read.
    EXPECT_EQ(written["fields"]["variables"]["name"]["fields"]["value"], "Bo");
    EXPECT_EQ(written["fields"]["variables"]["stats"]["fields"]["variables"]["hp"]["fields"]["value"], 9);
}

TEST(VariablesTest, AGroupAssetInContentNamesNoObjects)
{
    gctest::LogRecorder log;
    // The field "group" would point at another object, which a record in content cannot do. The
    // asset is still created, and the reference is logged as an error.
    const Json fields
        = {{"variables", {{"g", {{"type", "engine.localization.NestedVariablesGroup"}, {"fields", {{"group", 5}}}}}}}};
    auto asset = content::ConfigRegistry::Create("engine.localization.VariablesGroupAsset", fields, "Globals");
    auto* group = dynamic_cast<VariablesGroupAsset*>(asset.get());
    ASSERT_NE(group, nullptr);
    // Must hold before the first error is read by index below.
    ASSERT_EQ(log.Count(LogType::Error), 1);
    EXPECT_NE(log.OfType(LogType::Error)[0].condition.find("names no objects"), std::string::npos);
}

} // namespace
} // namespace engine::localization
