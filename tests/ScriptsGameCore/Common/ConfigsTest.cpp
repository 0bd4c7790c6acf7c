/*
 * Checks how Configs loads its settings, derives addresses from them and refuses bad ones. The
 * first use of a value loads the whole set: environment variables win over the file, and the
 * result then stays fixed. A load that fails throws ConfigError and keeps nothing, so a later use
 * tries again. For this reason each test puts its settings and variables in place before it first
 * reads a value that depends on them.
 */
#include "ScriptsGameCore/Common/Configs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/ScriptsGameCore/Common/TestSupport.h"

namespace GameCore {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Configs reads the settings once per process; each case installs its own before the first use.
class ConfigsTest : public ::testing::Test {
protected:
    // Must stay above _settings, which is constructed from it; members are initialized in the
    // order they are declared.
    test::TempDir _dir;
    test::TestSettings _settings {_dir};
};

TEST_F(ConfigsTest, ValuesComeFromTheSettingsAndAddressesAreDerived)
{
    _settings.Install();
    EXPECT_EQ(Configs::SERVER_SCHEME, "https");
    EXPECT_EQ(Configs::SERVER_PORT, 7350);
    EXPECT_EQ(Configs::SERVER_URL(), "game.example.test");
    EXPECT_EQ(Configs::SERVER_KEY(), "test_server_key_0001");
    EXPECT_EQ(Configs::DIRECT_HTTP_AUTH(), "Basic dGVzdGtleTp0ZXN0LXBhc3N3b3JkMTIz");
    EXPECT_EQ(Configs::DIRECT_HTTP_URL(), "https://game.example.test:7350/v2/rpc/");
    // The RPC addresses are the direct HTTP address plus the call's name and "?unwrap", so a
    // change of scheme, host or port moves them all.
    EXPECT_EQ(Configs::RPC_EXCEPTION_URL(), "https://game.example.test:7350/v2/rpc/report_client_exception?unwrap");
    EXPECT_EQ(Configs::RPC_SUPPORT_MESSAGE_URL(), "https://game.example.test:7350/v2/rpc/send_support_message?unwrap");
    EXPECT_EQ(Configs::DOWNLOAD_APP_URL_HUAWEI(), "https://huawei.example.test/app");
    EXPECT_EQ(Configs::DOWNLOAD_APP_URL_ANDROID(), "https://android.example.test/app");
    EXPECT_EQ(Configs::DOWNLOAD_APP_URL_IOS(), "https://ios.example.test/app");
    EXPECT_EQ(Configs::DISCORD_URL(), "https://chat.example.test/invite");
    EXPECT_EQ(Configs::FACEBOOK_URL(), "https://social.example.test/page");
    EXPECT_EQ(Configs::TWITTER_URL(), "https://short.example.test/account");
    EXPECT_EQ(Configs::PRIVACY_POLICY_URL(), "https://www.example.test/privacy");
    EXPECT_EQ(Configs::TERMS_OF_SERVICE_URL(), "https://www.example.test/terms");
    EXPECT_EQ(Configs::BANNER_URL(), "https://storage.example.test/Production/GameBanner/");
    EXPECT_EQ(Configs::DESKTOP_STORE_APP_ID(), 480u);
}

TEST_F(ConfigsTest, EnvironmentOverridesTheFile)
{
    _settings.Install();
    test::ScopedEnv host("GC_SERVER_URL", "override.example.test");
    test::ScopedEnv banner("GC_BANNER_HOST", "https://banners.example.test");
    // 4294967295 is 2^32 - 1, the largest id that fits, so this also shows that the override is
    // not cut down to a signed range.
    test::ScopedEnv appId("GC_DESKTOP_STORE_APP_ID", "4294967295");
    EXPECT_EQ(Configs::DIRECT_HTTP_URL(), "https://override.example.test:7350/v2/rpc/");
    EXPECT_EQ(Configs::RPC_EXCEPTION_URL(), "https://override.example.test:7350/v2/rpc/report_client_exception?unwrap");
    EXPECT_EQ(Configs::BANNER_URL(), "https://banners.example.test/Production/GameBanner/");
    EXPECT_EQ(Configs::DESKTOP_STORE_APP_ID(), 4294967295u);
}

TEST_F(ConfigsTest, SchemeAndPortSettingsRedirectTheRpcAddresses)
{
    // Install comes last in the chain, so that both changed settings are part of what gets
    // installed.
    _settings.Set("server_scheme", "http").Set("server_port", "18080").Install();
    EXPECT_EQ(Configs::ServerScheme(), "http");
    EXPECT_EQ(Configs::ServerPort(), 18080);
    EXPECT_EQ(Configs::RPC_EXCEPTION_URL(), "http://game.example.test:18080/v2/rpc/report_client_exception?unwrap");
}

// A plain TEST, with no settings fixture: the row's variable alone brings in the bad value. The
// rows cover an unsupported scheme, a scheme in the wrong case, the ports just outside 1 to 65535,
// and a number with trailing text.
TEST(ConfigsServerTest, BadSchemeOrPortFailsFirstUseWithoutTheValue)
{
    const std::pair<const char*, const char*> rows[] = {
        {"server_scheme", "ftp"},
        {"server_scheme", "HTTPS"},
        {"server_port", "0"},
        {"server_port", "65536"},
        {"server_port", "80x"},
    };
    for (const auto& [key, value] : rows) {
        SCOPED_TRACE(std::string(key) + "=" + value);
        test::ScopedEnv env(engine::DeploymentSettings::EnvironmentName(key), value);
        // Configs keeps nothing from a failed first use, so every row sees its own value.
        try {
            (void)Configs::DIRECT_HTTP_URL();
            // ADD_FAILURE lets the loop go on to the remaining rows, where FAIL would return from
            // the test.
            ADD_FAILURE() << "no error";
        } catch (const ConfigError& error) {
            EXPECT_THAT(error.what(), HasSubstr(key));
            // The value is searched for together with its quotes, because a short one such as 0
            // could turn up inside other text of the message.
            EXPECT_THAT(error.what(), Not(HasSubstr(std::string("\"") + value + "\"")));
        }
    }
}

TEST_F(ConfigsTest, ValuesAreFixedFromFirstUse)
{
    _settings.Install();
    EXPECT_EQ(Configs::SERVER_URL(), "game.example.test");
    // The variable would win over the file if it were set before the first use; set now, it must
    // change neither the host nor the addresses derived from it.
    test::ScopedEnv host("GC_SERVER_URL", "later.example.test");
    EXPECT_EQ(Configs::SERVER_URL(), "game.example.test");
    EXPECT_EQ(Configs::DIRECT_HTTP_URL(), "https://game.example.test:7350/v2/rpc/");
}

TEST_F(ConfigsTest, MissingSettingNamesTheKeyAndAssignsNothing)
{
    _settings.Remove("twitter_url").Install();
    try {
        (void)Configs::SERVER_URL();
        FAIL() << "no error for a missing setting";
    } catch (const ConfigError& error) {
        EXPECT_THAT(error.what(), HasSubstr("\"twitter_url\""));
    }
    // Nothing was assigned, so the next use tries again and succeeds once the setting exists.
    test::ScopedEnv twitter("GC_TWITTER_URL", "https://short.example.test/late");
    EXPECT_EQ(Configs::TWITTER_URL(), "https://short.example.test/late");
}

TEST_F(ConfigsTest, BadAppIdInTheSettingsFailsFirstUseWithoutTheValue)
{
    _settings.Set("desktop_store_app_id", "12ab34").Install();
    try {
        (void)Configs::DESKTOP_STORE_APP_ID();
        FAIL() << "no error for a bad application id";
    } catch (const ConfigError& error) {
        EXPECT_THAT(error.what(), HasSubstr("desktop_store_app_id"));
        EXPECT_THAT(error.what(), Not(HasSubstr("12ab34")));
    }
    // A different value fails as well, since the bad id stopped the load before anything was
    // assigned.
    EXPECT_THROW((void)Configs::SERVER_URL(), ConfigError);
}

TEST(ConfigsAppIdTest, ParsesUnsigned32BitDecimalsOnly)
{
    struct Row {
        const char* text;
        bool valid;
        std::uint32_t value;
    };
    // 4294967296 is 2^32 and must be refused, not wrapped to 0. Signs, leading spaces and trailing
    // characters are listed because strtoul would let them through: it skips the space, takes the
    // sign and stops quietly at the "x" of "48x0". In the invalid rows the value is not read.
    const Row rows[] = {
        {"0", true, 0},
        {"480", true, 480},
        {"0007", true, 7},
        {"4294967295", true, 4294967295u},
        {"4294967296", false, 0},
        {"", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {" 480", false, 0},
        {"480 ", false, 0},
        {"48x0", false, 0},
        {"0x1E0", false, 0},
        {"4.8", false, 0},
    };
    for (const Row& row : rows) {
        // The quotes keep the empty text and the ones with spaces readable in a failure message.
        SCOPED_TRACE(std::string("\"") + row.text + "\"");
        if (row.valid) {
            EXPECT_EQ(Configs::ParseAppId(row.text), row.value);
        } else {
            EXPECT_THROW(Configs::ParseAppId(row.text), ConfigError);
        }
    }
}

} // namespace
} // namespace GameCore
