/*
 * Checks that the standalone choice follows its setting, keeps the build's value when the setting
 * is left empty, and is fixed by the first reading. Settings must therefore be installed before
 * IsStandalonePlatform() is called.
 */
#include "ScriptsGameCore/Common/PlatformConfigs.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "ScriptsGameCore/Common/ConfigError.h"
#include "tests/ScriptsGameCore/Common/TestSupport.h"

namespace GameCore {
namespace {

// Each case is its own process, so every one of them is the first call of the process.
struct Row {
    const char* name;
    const char* setting;
    bool expected;
};

// The test library finds this by its name and signature and prints the row's name in place of raw
// bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class PlatformConfigsTest : public ::testing::TestWithParam<Row> {
protected:
    test::TempDir _dir;
    // Built from _dir, which has to be declared before it.
    test::TestSettings _settings {_dir};
};

TEST_P(PlatformConfigsTest, SettingOverridesTheBuildChoiceOnceForGood)
{
    _settings.Set("standalone_platform", GetParam().setting).Install();
    EXPECT_EQ(PlatformConfigs::IsStandalonePlatform(), GetParam().expected);

    // Later changes of the setting do not reach it.
    test::ScopedEnv flipped("GC_STANDALONE_PLATFORM", GetParam().expected ? "false" : "true");
    EXPECT_EQ(PlatformConfigs::IsStandalonePlatform(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, PlatformConfigsTest,
    ::testing::Values(Row {"SettingTrue", "true", true}, Row {"SettingFalse", "false", false},
        Row {"EmptyKeepsBuildChoice", "", GC_STANDALONE_PLATFORM != 0}),
    [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

TEST(PlatformConfigsSettingTest, UnknownValueIsAnError)
{
    test::TempDir dir;
    test::TestSettings settings {dir};
    // The capital letter matters: "True" is refused, not taken as true.
    settings.Set("standalone_platform", "True").Install();
    EXPECT_THROW(PlatformConfigs::IsStandalonePlatform(), ConfigError);
}

} // namespace
} // namespace GameCore
