#pragma once
// The patch flow against real content: a package and a server folder made by the content build
// tool, served by the demo content server on 127.0.0.1 (which can stall, drop or refuse a path),
// and an engine per start, so a test can start the launcher again on the same persistent data.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Scripts/Manager/PatchManager.h"
#include "engine/core/Connection.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneSerializer.h"
#include "engine/json/FileIo.h"
#include "engine/json/Json.h"
#include "engine/sdk/PackagedFiles.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"
#include "tools/ContentBuilder.h"
#include "tools/ContentServer.h"

namespace GameCore::test {

namespace fs = std::filesystem;
using engine::json::Json;

// What the flow told its screen, in order.
struct FlowEvents {
    std::vector<std::string> lines;
    int completions = 0;
    bool success = false;
    std::optional<std::string> error;
    bool needReboot = false;
    std::optional<std::int64_t> promptedBytes;
    int interruptions = 0;
    int progressEvents = 0;
    float lastFraction = -1;
    std::optional<std::optional<std::string>> forceUpdate;
    std::optional<std::string> version;
    std::vector<EPatchingStatus> statuses;
    std::vector<engine::Connection> connections;

    // `prompts`: whether the screen handles the two download prompts (a screen that does not
    // leaves the flow to go on alone).
    void Attach(PatchManager& manager, bool prompts)
    {
        connections.push_back(manager.OnPatchComplete.Connect(
            [this](bool ok, const std::optional<std::string>& text, bool reboot) {
                ++completions;
                success = ok;
                error = text;
                needReboot = reboot;
                lines.push_back("complete");
            },
            "OnPatchComplete"));
        connections.push_back(manager.OnPatchingStateChanged.Connect([this](EPatchingStatus status) {
            statuses.push_back(status);
            lines.push_back(std::string("status ") + EPatchingStatusName(status));
        }));
        connections.push_back(manager.OnDownloadProgress.Connect([this](float, float, float fraction) {
            ++progressEvents;
            lastFraction = fraction;
        }));
        connections.push_back(manager.OnPromptForceUpdate.Connect([this](const std::optional<std::string>& text) {
            forceUpdate = text;
            lines.push_back("force update");
        }));
        connections.push_back(manager.OnGameVersionChanged.Connect([this](const std::string& text) {
            version = text;
            lines.push_back("version " + text);
        }));
        if (prompts) {
            connections.push_back(manager.OnPromptDownload.Connect([this](std::int64_t bytes) {
                promptedBytes = bytes;
                lines.push_back("prompt download");
            }));
            connections.push_back(manager.OnPromptDownloadInterrupted.Connect([this] {
                ++interruptions;
                lines.push_back("prompt interrupted");
            }));
        }
    }
};

class PatchFlowFixture : public ::testing::Test {
protected:
    static constexpr const char* kBuildTarget = "LinuxPlayer";

    PatchFlowFixture()
    {
        fs::create_directories(Sources());
        fs::create_directories(Server());
        tools::ContentServerOptions options;
        options.root = Server();
        _server = std::make_unique<tools::ContentServer>(options);
        _server->Start();
        _baseUrl = _server->Url();
    }
    // The engine (and its kept-alive connections) goes before the server.
    ~PatchFlowFixture() override
    {
        _events.reset();
        _engine.reset();
        _server->Stop();
    }

    fs::path Dir() const { return _dir.Path(); }
    fs::path Package() const { return Dir() / "streaming"; }
    fs::path Persistent() const { return Dir() / "persistent"; }
    fs::path Server() const { return Dir() / "server"; }
    fs::path Sources() const { return Dir() / "sources"; }
    tools::ContentServer& ContentServer() { return *_server; }
    void SetFault(
        tools::ServerFault::Kind kind, const std::string& pathContains, std::int64_t afterBytes = 0, int status = 500)
    {
        tools::ServerFault fault;
        fault.kind = kind;
        fault.pathContains = pathContains;
        fault.afterBytes = afterBytes;
        fault.status = status;
        _server->SetFault(fault);
    }
    void ClearFault() { _server->SetFault({}); }
    // Content built from now on names `url` as its server (another server of the same folder).
    void UseServerUrl(std::string url) { _baseUrl = std::move(url); }
    // File requests the server answered whose path ends in `fileName`.
    int Requests(const std::string& fileName) const
    {
        int count = 0;
        for (const tools::ServedRequest& request : _server->Requests()) {
            const std::string& path = request.path;
            count += path.size() >= fileName.size()
                && path.compare(path.size() - fileName.size(), fileName.size(), fileName) == 0;
        }
        return count;
    }
    FlowEvents& Events() { return *_events; }

    static void WriteText(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    static std::optional<std::string> ReadText(const fs::path& path)
    {
        return fs::exists(path) ? std::optional<std::string>(engine::json::ReadFile(path)) : std::nullopt;
    }

    // A source of `bytes` pseudo-random bytes (incompressible, reproducible from `seed`).
    std::string RandomSource(const std::string& name, std::size_t bytes, unsigned seed)
    {
        std::mt19937 generator(seed);
        std::string text(bytes, '\0');
        for (char& c : text) {
            c = static_cast<char>(generator());
        }
        WriteText(Sources() / name, text);
        return name;
    }

    static Json TextEntry(const std::string& address, const std::string& source, Json labels = Json::array())
    {
        return Json {{"address", address}, {"source", source}, {"kind", "text"}, {"labels", std::move(labels)}};
    }
    static Json Group(const std::string& name, bool remote, Json entries, bool encrypt = false)
    {
        return Json {{"name", name}, {"remote", remote}, {"encrypt", encrypt}, {"entries", std::move(entries)}};
    }

    // The version record the build writes; `patchVersion` tells an old build from a new one.
    Json GameVersionJson(const std::string& patchVersion) const
    {
        return Json {{"bundleVersion", "1.0"}, {"patchVersion", patchVersion}, {"platform", kBuildTarget},
            {"patchUrl", _baseUrl}, {"forceUpdate", false}, {"announcementVersion", 0},
            {"announcement", Json::array()}};
    }

    Json Description(Json gameVersion, Json groups) const
    {
        return Json {{"buildTarget", kBuildTarget}, {"remoteLoadUrl", _baseUrl + "/" + kBuildTarget},
            {"remoteFolder", kBuildTarget}, {"gameVersion", std::move(gameVersion)}, {"groups", std::move(groups)}};
    }

    // The package the application ships (its server half is thrown away) and the content the
    // server holds now (a later build of the same game).
    void BuildPackage(const Json& description) { Build(description, Package(), Dir() / "unused_server"); }
    void BuildServer(const Json& description) { Build(description, Dir() / "unused_package", Server()); }

    // One start of the application: a fresh engine on the same folders, the launch scene with
    // the PatchManager and the given settings, and a screen that follows its events.
    engine::Ref<PatchManager> Start(float downloadTimeout = 0, bool disableRemoteUpdate = false, bool prompts = true)
    {
        _events.reset();
        _engine.reset();
        _engine = std::make_unique<engine::Engine>(gctest::TestEngineOptions(Dir()));
        _events = std::make_unique<FlowEvents>();
        // Inactive first, so the screen subscribes before the manager's creation hook runs, as
        // a screen of the same scene does.
        engine::Ref<engine::GameObject> object = engine::GameObject::Create("PatchManager");
        object->SetActive(false);
        engine::Ref<PatchManager> manager = object->AddComponent<PatchManager>();
        manager->downloadTimeout = downloadTimeout;
        manager->disableRemoteUpdate = disableRemoteUpdate;
        _events->Attach(*manager, prompts);
        object->SetActive(true);
        return manager;
    }

    // Ends the current start (its engine and its worker threads go), e.g. before a fork.
    void Stop()
    {
        _events.reset();
        _engine.reset();
    }

    // Ticks frames of `dt` until `done` holds; the network runs in real time, so each frame also
    // gives it a moment. Bounded by frames and by wall time.
    bool RunUntil(const std::function<bool()>& done, float dt = 1.0f / 30, int maxFrames = 3000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int frame = 0; frame < maxFrames && std::chrono::steady_clock::now() < deadline; ++frame) {
            if (done()) {
                return true;
            }
            _engine->Tick(dt);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return done();
    }
    bool RunUntilComplete()
    {
        return RunUntil([this] { return _events->completions > 0; });
    }
    // Ticks `frames` more frames (to see that nothing else happens).
    void RunFrames(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            _engine->Tick(1.0f / 30);
        }
    }

    bool Logged(engine::LogType type, const std::string& message) const { return _log.Contains(type, message); }
    bool LoggedContaining(const std::string& part) const
    {
        for (const gctest::LogEntry& entry : _log.entries) {
            if (entry.condition.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    int CountLogged(const std::string& message) const
    {
        int count = 0;
        for (const gctest::LogEntry& entry : _log.entries) {
            count += entry.condition == message ? 1 : 0;
        }
        return count;
    }
    const gctest::LogRecorder& Log() const { return _log; }

    fs::path CachedCatalog() const { return Persistent() / "content" / "catalog_remote.json"; }
    fs::path CachedHash() const { return Persistent() / "content" / "catalog_remote.hash"; }
    fs::path Locker() const { return Persistent() / "patch_locker"; }
    fs::path SavedVersion() const { return Persistent() / "game_version.json"; }

private:
    void Build(const Json& description, const fs::path& package, const fs::path& server)
    {
        fs::remove_all(package);
        fs::remove_all(server);
        fs::create_directories(package);
        tools::BuildOptions options;
        options.packageDir = package;
        options.serverDir = server;
        tools::ContentBuilder::Build(tools::ContentDescription::FromJson(description, Sources()), options);
    }

    gctest::TempDir _dir {"gc_patchflow"};
    std::unique_ptr<tools::ContentServer> _server;
    std::string _baseUrl;
    gctest::LogRecorder _log;
    std::unique_ptr<engine::Engine> _engine;
    std::unique_ptr<FlowEvents> _events;
};

} // namespace GameCore::test
