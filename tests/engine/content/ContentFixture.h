/*
 * Gives each test its own folders, a running engine and a short way to make content. A test
 * usually writes sources with Source, names them in a Json description, passes that to Build and
 * then reads Package() or Server(). Build works on folders alone and does not touch the engine;
 * tests that load content advance the engine with Tick.
 */
#pragma once
// An engine with temporary package and persistent-data folders, and helpers that make content
// with the content build tool: every catalog and bundle in these tests comes from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/core/Engine.h"
#include "engine/json/Json.h"
#include "tests/support/TempDir.h"
#include "tools/ContentBuilder.h"

namespace engine::content::testing {

using gctest::TempDir;

class ContentFixture : public ::testing::Test {
public:
    ContentFixture()
    {
        EngineOptions options;
        options.persistentDataPath = dir_ / "data";
        options.streamingAssetsPath = dir_ / "package";
        options.echoLog = false;
        options.realtimeFromTicks = true;
        // Both folders exist before the engine is constructed with them. Server() and Sources()
        // are not made here.
        std::filesystem::create_directories(options.persistentDataPath);
        std::filesystem::create_directories(options.streamingAssetsPath);
        engine_ = std::make_unique<Engine>(options);
    }

    std::filesystem::path Package() const { return dir_ / "package"; }
    std::filesystem::path Data() const { return dir_ / "data"; }
    std::filesystem::path Server() const { return dir_ / "server"; }
    std::filesystem::path Sources() const { return dir_ / "sources"; }

    // Writes a source file under Sources() and returns its name relative to it.
    std::string Source(const std::string& name, const std::string& text) const
    {
        const auto path = Sources() / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << text;
        return name;
    }
    std::string Source(const std::string& name, const engine::json::Json& json) const
    {
        return Source(name, engine::json::WritePretty(json, 2));
    }

    // Without an encryptor the tool uses its default encryption for groups that ask for it. A
    // refused description throws out of this call.
    tools::BuildResult Build(const engine::json::Json& description, tools::BundleEncryptor encrypt = nullptr) const
    {
        tools::BuildOptions options;
        options.packageDir = Package();
        options.serverDir = Server();
        options.encrypt = std::move(encrypt);
        return tools::ContentBuilder::Build(tools::ContentDescription::FromJson(description, Sources()), options);
    }

    // Runs the frames one by one with a step of 0.1, so Tick(5) advances by 0.5 in five updates.
    void Tick(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            engine_->Tick(0.1f);
        }
    }

    // An empty result can also mean that there is no operation to ask; validity is checked before
    // the operation is touched.
    static std::string ErrorOf(const AsyncOperationHandle<>& handle)
    {
        return handle.IsValid() && handle.Operation() ? handle.Operation()->ExceptionMessage() : std::string();
    }

    // Declared before engine_ because members are destroyed in reverse order: the engine goes
    // first, while the folder object still exists.
    TempDir dir_;
    std::unique_ptr<Engine> engine_;
};

} // namespace engine::content::testing
