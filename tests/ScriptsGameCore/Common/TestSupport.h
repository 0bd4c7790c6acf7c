#pragma once

// Helpers of the common-framework tests: a scratch folder, environment variables that are put
// back, a deployment settings file of the test's own, and a recorder of engine log messages.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Connection.h"
#include "engine/core/DeploymentSettings.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"

namespace GameCore::test {

using gctest::TempDir;

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets (or, with nullopt, removes) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value) : _name(std::move(name))
    {
        if (const char* old = std::getenv(_name.c_str())) {
            _old = old;
        }
        Apply(value);
    }
    ~ScopedEnv() { Apply(_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Apply(const std::optional<std::string>& value)
    {
        if (value) {
            ::setenv(_name.c_str(), value->c_str(), 1);
            return;
        }
        ::unsetenv(_name.c_str());
    }

    std::string _name;
    std::optional<std::string> _old;
};

// Deployment values of the test's own, in a file in the test's scratch folder. Configs and
// PlatformConfigs read the settings once per process, so a test installs these first.
class TestSettings {
public:
    explicit TestSettings(const TempDir& dir)
        : _path(dir / "deployment.json"),
          _values {{"server_url", "game.example.test"}, {"server_key", "test_server_key_0001"},
              {"direct_http_auth", "Basic dGVzdGtleTp0ZXN0LXBhc3N3b3JkMTIz"},
              {"download_app_url_huawei", "https://huawei.example.test/app"},
              {"download_app_url_android", "https://android.example.test/app"},
              {"download_app_url_ios", "https://ios.example.test/app"},
              {"discord_url", "https://chat.example.test/invite"}, {"facebook_url", "https://social.example.test/page"},
              {"twitter_url", "https://short.example.test/account"},
              {"privacy_policy_url", "https://www.example.test/privacy"},
              {"terms_of_service_url", "https://www.example.test/terms"},
              {"banner_host", "https://storage.example.test"}, {"desktop_store_app_id", "480"},
              {"desktop_save_password", "test-save-password-24chr"}, {"runtime_platform", "LinuxPlayer"},
              {"standalone_platform", ""}}
    {
    }

    TestSettings& Set(const std::string& key, const std::string& value)
    {
        _values[key] = value;
        return *this;
    }
    TestSettings& Remove(const std::string& key)
    {
        _values.erase(key);
        return *this;
    }

    // Writes the file, loads it as the process's deployment settings, and clears the GC_<KEY>
    // overrides that the surrounding environment may carry, so only the test decides.
    void Install()
    {
        WriteText(_path, engine::json::WritePretty(_values));
        if (!engine::DeploymentSettings::Load(_path)) {
            throw std::runtime_error("test settings file could not be loaded");
        }
        for (const auto& [key, value] : _values.items()) {
            _env.emplace_back(
                std::make_unique<ScopedEnv>(engine::DeploymentSettings::EnvironmentName(key), std::nullopt));
        }
    }

private:
    std::filesystem::path _path;
    engine::json::Json _values;
    std::vector<std::unique_ptr<ScopedEnv>> _env;
};

using gctest::LogEntry;
using gctest::LogRecorder;

} // namespace GameCore::test
