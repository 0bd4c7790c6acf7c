#pragma once
// Content built by the content build tool and served by an in-process HTTP server on 127.0.0.1,
// with faults that a test can put on single paths: a status, a truncated or altered body, a
// connection dropped mid-body, a body that stalls until the test lets it go.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "ContentFixture.h"
#include "engine/content/Content.h"
#include "engine/json/FileIo.h"
#include "tests/support/LocalHttpServer.h"

namespace engine::content::testing {

enum class Fault { None, NotFound, ServerError, Truncate, Alter, DropMidBody, Stall };

class RemoteContentFixture : public ContentFixture {
public:
    RemoteContentFixture()
    {
        server_.Server().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            Serve(request, response);
        });
    }
    ~RemoteContentFixture() override
    {
        releaseStall_ = true;
        // The engine's kept-alive connections hold the server's threads: it goes first.
        engine_.reset();
    }

    std::string Url(const std::string& path) const { return server_.Url(path); }
    std::string RemoteRoot() const { return Url("/LinuxPlayer"); }

    void SetFault(const std::string& path, Fault fault)
    {
        std::lock_guard lock(mutex_);
        faults_[path] = fault;
    }
    int Requests(const std::string& path) const
    {
        std::lock_guard lock(mutex_);
        const auto it = requests_.find(path);
        return it == requests_.end() ? 0 : it->second;
    }
    void ReleaseStall() { releaseStall_ = true; }

    // A description with one shipped group and `remoteGroups` remote groups of one text asset
    // each ("remote0".."remoteN", addresses "asset0".."assetN", text "text <i> <version>").
    engine::json::Json Description(int remoteGroups, const std::string& version = "v1", bool encrypt = false)
    {
        using engine::json::Json;
        Json groups = Json::array();
        groups.push_back({{"name", "core"}, {"remote", false},
            {"entries", Json::array({{{"address", "core"}, {"source", Source("core.txt", std::string("core"))},
                {"kind", "text"}}})}});
        for (int i = 0; i < remoteGroups; ++i) {
            const std::string n = std::to_string(i);
            groups.push_back({{"name", "remote" + n}, {"remote", true}, {"encrypt", encrypt},
                {"entries", Json::array({{{"address", "asset" + n},
                    {"source", Source("asset" + n + "_" + version + ".txt", "text " + n + " " + version)},
                    {"kind", "text"}}})}});
        }
        return Json {{"buildTarget", "LinuxPlayer"}, {"remoteLoadUrl", RemoteRoot()}, {"remoteFolder", "LinuxPlayer"},
            {"groups", groups}};
    }

    // A new engine on the same folders: what the next start of the application sees.
    void Restart()
    {
        engine_.reset();
        EngineOptions options;
        options.persistentDataPath = Data();
        options.streamingAssetsPath = Package();
        options.echoLog = false;
        options.realtimeFromTicks = true;
        engine_ = std::make_unique<Engine>(options);
    }

    // Initialises the content system and waits for it.
    void Initialize()
    {
        auto init = Content::InitializeAsync();
        ASSERT_TRUE(Finish(init)) << "content initialisation did not finish";
        ASSERT_EQ(init.Status(), AsyncOperationStatus::Succeeded) << ErrorOf(init);
        init.Release();
    }

    // Ticks (with real waiting: the transfers run on the web worker) until the handle is done.
    bool Finish(const AsyncOperationHandle<>& handle, std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        return RunUntil([&] { return handle.IsDone(); }, limit);
    }
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            engine_->Tick(0.02f);
        }
        return true;
    }

    // Every file under the persistent-data folder, relative to it.
    std::vector<std::string> DataFiles() const
    {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Data())) {
            if (entry.is_regular_file()) {
                out.push_back(std::filesystem::relative(entry.path(), Data()).generic_string());
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    void Serve(const httplib::Request& request, httplib::Response& response)
    {
        Fault fault = Fault::None;
        {
            std::lock_guard lock(mutex_);
            ++requests_[request.path];
            if (const auto it = faults_.find(request.path); it != faults_.end()) {
                fault = it->second;
            }
        }
        const auto file = (Server() / request.path.substr(1)).lexically_normal();
        std::error_code ec;
        if (fault == Fault::NotFound || !std::filesystem::is_regular_file(file, ec)
            || request.path.find("..") != std::string::npos) {
            response.status = 404;
            return;
        }
        if (fault == Fault::ServerError) {
            response.status = 500;
            response.set_content("internal error", "text/plain");
            return;
        }
        auto body = std::make_shared<std::string>(engine::json::ReadFile(file));
        switch (fault) {
        case Fault::Truncate:
            body->resize(body->size() / 2);
            break;
        case Fault::Alter:
            (*body)[body->size() / 2] ^= 0x5a;
            break;
        case Fault::DropMidBody:
        case Fault::Stall: {
            const bool stall = fault == Fault::Stall;
            response.set_content_provider(body->size(), "application/octet-stream",
                [this, body, stall](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    const std::size_t half = body->size() / 2;
                    if (offset < half) {
                        sink.write(body->data() + offset, half - offset);
                        return true;
                    }
                    if (!stall) {
                        return false; // closes the connection with half the body sent
                    }
                    for (int i = 0; i < 1000 && !releaseStall_; ++i) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                    return false;
                });
            return;
        }
        default:
            break;
        }
        response.set_content(*body, "application/octet-stream");
    }

    mutable std::mutex mutex_;
    std::map<std::string, Fault> faults_;
    std::map<std::string, int> requests_;
    std::atomic<bool> releaseStall_ {false};
    gctest::LocalHttpServer server_;
};

} // namespace engine::content::testing
