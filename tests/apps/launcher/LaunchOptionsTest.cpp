/*
 * Checks how command-line arguments become launcher options, or an error text. Parsing returns
 * both in one result: the options count when the error is empty, and otherwise the message must
 * name what was wrong. The help text is held to the same set of options.
 */
#include "apps/launcher/LaunchOptions.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

using launcher::LaunchOptions;
using launcher::ParseLaunchArguments;

// Lets the tests pass a braced list of literals. The list starts at the first real argument,
// without the program name.
launcher::ParsedArguments Parse(std::vector<std::string_view> args) { return ParseLaunchArguments(args); }

TEST(LaunchOptionsTest, EveryOptionInBothSpellings)
{
    // Values come both as the next argument and after "=". The display value holds a "=" of its
    // own and must arrive whole.
    const auto parsed = Parse({"--package", "pkg", "--data=save", "--scene", "boot.json", "--platform=Android",
        "--device-model", "Pixel 9", "--display", "phone,notch=80", "--yes", "--verbose", "--plain", "--fps=60"});
    // GoogleTest evaluates the streamed message only on failure, so the empty error is not
    // dereferenced here.
    ASSERT_FALSE(parsed.error) << *parsed.error;
    const LaunchOptions& o = parsed.options;
    EXPECT_EQ(o.packageDir, "pkg");
    EXPECT_EQ(o.persistentDataDir, "save");
    EXPECT_EQ(o.sceneFile, "boot.json");
    EXPECT_EQ(o.platform, engine::RuntimePlatform::Android);
    EXPECT_EQ(o.deviceModel, "Pixel 9");
    EXPECT_EQ(o.displayModel, "phone,notch=80");
    EXPECT_TRUE(o.assumeYes);
    EXPECT_TRUE(o.verbose);
    EXPECT_TRUE(o.plain);
    EXPECT_EQ(o.frameRate, 60);
    EXPECT_FALSE(o.help);
}

TEST(LaunchOptionsTest, DefaultsWithoutArguments)
{
    const auto parsed = Parse({});
    ASSERT_FALSE(parsed.error);
    EXPECT_EQ(parsed.options.sceneFile, LaunchOptions::kDefaultSceneFile);
    EXPECT_EQ(parsed.options.frameRate, LaunchOptions::kDefaultFrameRate);
    EXPECT_FALSE(parsed.options.packageDir.empty());
    EXPECT_FALSE(parsed.options.persistentDataDir.empty());
    EXPECT_FALSE(parsed.options.verbose);
    EXPECT_FALSE(parsed.options.assumeYes);
    EXPECT_FALSE(parsed.options.plain);
    EXPECT_TRUE(Parse({"--help"}).options.help);
}

TEST(LaunchOptionsTest, WrongCommandLinesSayWhatIsWrong)
{
    const struct {
        const char* name;
        std::vector<std::string_view> args;
        // A part of the error text, not all of it.
        const char* mentions;
    } cases[] = {
        {"unknown", {"--fast"}, "unknown option \"--fast\""},
        {"positional", {"pkg"}, "unknown option \"pkg\""},
        {"value missing", {"--package"}, "\"--package\" needs a value"},
        {"empty value", {"--data="}, "\"--data\" needs a value"},
        {"flag with value", {"--yes=no"}, "takes no value"},
        {"content server is a build setting", {"--server", "http://127.0.0.1:8080"}, "unknown option \"--server\""},
        {"fps zero", {"--fps", "0"}, "--fps needs a whole number from 1 to 1000"},
        {"fps too high", {"--fps", "1001"}, "--fps"},
        {"fps not a number", {"--fps", "30x"}, "--fps"},
        {"platform", {"--platform", "linux"}, "LinuxPlayer"},
    };
    // 0 and 1001 lie just outside the accepted frame rates of 1 to 1000, and "30x" shows that the
    // whole value must be a number, not just its start.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = Parse(c.args);
        ASSERT_TRUE(parsed.error);
        EXPECT_NE(parsed.error->find(c.mentions), std::string::npos) << *parsed.error;
    }
}

TEST(LaunchOptionsTest, HelpListsEveryOption)
{
    const std::string help = launcher::LaunchHelpText();
    // Written out by hand: a new option has to be added here to be covered.
    for (const char* option : {"--package", "--data", "--scene", "--platform", "--device-model", "--display", "--yes",
             "--plain", "--verbose", "--fps", "--help"}) {
        SCOPED_TRACE(option);
        // The two spaces before and the one after match the option's own entry, not a mention
        // inside another word.
        EXPECT_NE(help.find(std::string("  ") + option + " "), std::string::npos);
    }
}

} // namespace
