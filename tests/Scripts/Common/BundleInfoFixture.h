#pragma once
// An engine with temporary package and persistent-data folders, packages made by the content
// build tool, and a record of what reached the engine log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/content/Content.h"
#include "engine/content/ResourceLocationMap.h"
#include "engine/core/Connection.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/sdk/PackagedFiles.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tools/ContentBuilder.h"

namespace GameCore::test {

namespace fs = std::filesystem;
using engine::json::Json;

class BundleInfoFixture : public ::testing::Test {
protected:
    static constexpr const char* kPatchUrl = "https://cdn.example.test/game";

    BundleInfoFixture()
    {
        fs::create_directories(Package());
        fs::create_directories(Data());
        engine::EngineOptions options;
        options.persistentDataPath = Data();
        options.streamingAssetsPath = Package();
        options.echoLog = false;
        options.realtimeFromTicks = true;
        _engine = std::make_unique<engine::Engine>(options);
    }
    // The engine goes before its folder.
    ~BundleInfoFixture() override { _engine.reset(); }

    fs::path Dir() const { return _dir.Path(); }
    fs::path Package() const { return Dir() / "package"; }
    fs::path Data() const { return Dir() / "data"; }
    fs::path Server() const { return Dir() / "server"; }
    fs::path Sources() const { return Dir() / "sources"; }

    static void WriteText(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }

    // A package with one shipped bundle ("base.bundle") and two remote ones ("levels.bundle",
    // "extras.bundle") under `patchUrl` + "/LinuxPlayer".
    Json Description(const std::string& patchUrl = kPatchUrl, bool baseIsRemote = false) const
    {
        WriteText(Sources() / "hello.txt", "hello");
        WriteText(Sources() / "one.txt", "one");
        WriteText(Sources() / "two.txt", "two");
        const auto group = [](const char* name, bool remote, const char* address, const char* source) {
            return Json {{"name", name}, {"remote", remote},
                {"entries", Json::array({{{"address", address}, {"source", source}, {"kind", "text"}}})}};
        };
        return Json {{"buildTarget", "LinuxPlayer"}, {"remoteLoadUrl", patchUrl + "/LinuxPlayer"},
            {"remoteFolder", "LinuxPlayer"},
            {"gameVersion",
                {{"bundleVersion", "1.0"}, {"patchVersion", "0"}, {"platform", "LinuxPlayer"}, {"patchUrl", patchUrl}}},
            {"groups",
                Json::array({group("base", baseIsRemote, "Assets/base/hello.txt", "hello.txt"),
                    group("levels", true, "Assets/levels/one.txt", "one.txt"),
                    group("extras", true, "Assets/extras/two.txt", "two.txt")})}};
    }

    // Replaces the package (and server) folders with a fresh build and initialises the
    // packaged-file reader over it.
    void Build(const Json& description)
    {
        fs::remove_all(Package());
        fs::remove_all(Server());
        fs::create_directories(Package());
        tools::BuildOptions options;
        options.packageDir = Package();
        options.serverDir = Server();
        tools::ContentBuilder::Build(tools::ContentDescription::FromJson(description, Sources()), options);
        engine::sdk::PackagedFiles::Initialize();
    }

    // Loads the package's catalog into the content system.
    void InitializeContent()
    {
        auto init = engine::content::Content::InitializeAsync();
        init.WaitForCompletion();
        ASSERT_EQ(init.Status(), engine::content::AsyncOperationStatus::Succeeded);
        init.Release();
    }

    // The bundle location named `name` in the installed catalogs, or nullptr.
    static engine::content::ResourceLocationPtr Bundle(const std::string& name)
    {
        engine::content::LocationList found;
        for (const auto& locator : engine::content::Content::ResourceLocators()) {
            locator->Locate(name, engine::content::ResourceType::AssetBundle(), found);
        }
        return found.empty() ? nullptr : found.front();
    }

    static std::string Transform(const engine::content::ResourceLocation& location)
    {
        const auto& transform = engine::content::Content::GetInternalIdTransform();
        return transform ? transform(location) : std::string("<no transform>");
    }

    std::vector<std::string> Messages(engine::LogType type) const
    {
        std::vector<std::string> out;
        for (const gctest::LogEntry& line : _log.entries) {
            if (line.type == type) {
                out.push_back(line.condition);
            }
        }
        return out;
    }
    std::vector<std::string> AllMessages() const
    {
        std::vector<std::string> out;
        for (const gctest::LogEntry& line : _log.entries) {
            out.push_back(line.condition);
        }
        return out;
    }
    bool Logged(engine::LogType type, const std::string& message) const
    {
        const auto lines = Messages(type);
        return std::find(lines.begin(), lines.end(), message) != lines.end();
    }
    // The first message of `type` that contains every one of `parts`, or empty.
    std::string FindMessage(engine::LogType type, const std::vector<std::string>& parts) const
    {
        for (const std::string& message : Messages(type)) {
            if (std::all_of(parts.begin(), parts.end(),
                    [&](const std::string& part) { return message.find(part) != std::string::npos; })) {
                return message;
            }
        }
        return {};
    }

private:
    gctest::TempDir _dir {"gc_bundleinfo"};
    std::unique_ptr<engine::Engine> _engine;
    gctest::LogRecorder _log;

protected:
    std::vector<gctest::LogEntry>& log = _log.entries;
};

} // namespace GameCore::test
