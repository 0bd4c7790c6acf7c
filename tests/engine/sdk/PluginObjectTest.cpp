/*
 * Calls static methods by name through a plugin object and checks the answers. Each test builds an
 * engine in a temporary directory with fixed options, after writing deployment settings when it
 * needs them. The answers combine values from those options with values from the settings, and a
 * failed construction or call surfaces as a PluginError.
 */
#include "engine/sdk/PluginObject.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/DeploymentSettings.h"
#include "engine/core/Engine.h"
#include "engine/json/Json.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace engine::sdk {
namespace {

constexpr const char* kClass = "com.corvane.lintora.JavaInterface";

EngineOptions Options(const gctest::TempDir& dir)
{
    EngineOptions options = gctest::TestEngineOptions(dir.Path());
    options.version = "1.3.0";
    options.deviceModel = "Test Machine";
    options.deviceUniqueIdentifier = "device-0001";
    return options;
}

// The ASSERT here returns from this helper alone: a failed load marks the test as failed, but the
// caller runs on.
void LoadSettings(const gctest::TempDir& dir, const json::Json& values)
{
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // next line reads it.
    std::ofstream(dir / "deployment.json") << json::WriteCompact(values);
    ASSERT_TRUE(DeploymentSettings::Load(dir / "deployment.json"));
}

TEST(PluginObjectTest, DeviceClassAnswersFromThisHost)
{
    gctest::TempDir dir;
    LoadSettings(dir, {{"device_carrier", "Test Carrier"}});
    Engine engine(Options(dir));
    PluginObject plugin(kClass);

    const auto info = plugin.CallStatic<std::vector<std::string>>("appUserEventLogInfor");
    ASSERT_EQ(info.size(), 4u);
    EXPECT_EQ(info[0], "1.3.0");
    EXPECT_FALSE(info[1].empty());
    EXPECT_EQ(info[2], "Test Machine");
    EXPECT_EQ(info[3], "Test Carrier");
    EXPECT_EQ(plugin.CallStatic<std::string>("getDeviceId"), "device-0001");
    EXPECT_EQ(plugin.CallStatic<std::string>("getDeviceId"), plugin.CallStatic<std::string>("getDeviceId"));
}

TEST(PluginObjectTest, BetaInstallAddsAFifthEntry)
{
    gctest::TempDir dir;
    LoadSettings(dir, {{"device_beta_install", "true"}});
    Engine engine(Options(dir));
    const auto info = PluginObject(kClass).CallStatic<std::vector<std::string>>("appUserEventLogInfor");
    ASSERT_EQ(info.size(), 5u);
    // No carrier is set here, so its slot reads "unknown" and the beta entry still lands at index
    // 4.
    EXPECT_EQ(info[3], "unknown");
    EXPECT_EQ(info[4], "true");
}

TEST(PluginObjectTest, UnknownClassesAndMethodsAreErrors)
{
    gctest::TempDir dir;
    Engine engine(Options(dir));
    EXPECT_THROW(PluginObject("com.example.Other"), PluginError);
    PluginObject plugin(kClass);
    EXPECT_THROW(plugin.CallStatic<std::string>("getCarrier"), PluginError);
    // Both method names exist; these two calls throw because each asks for the other's return
    // type.
    EXPECT_THROW(plugin.CallStatic<std::string>("appUserEventLogInfor"), PluginError);
    EXPECT_THROW(plugin.CallStatic<std::vector<std::string>>("getDeviceId"), PluginError);
}

} // namespace
} // namespace engine::sdk
