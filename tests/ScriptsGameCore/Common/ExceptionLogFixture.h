#pragma once

// The exception log against a game server of the test's own: an in-process HTTP server on
// 127.0.0.1 that the RPC settings point at, an engine whose save folder lies in the test's scratch
// folder, and waits for uploads, which finish on the web worker (real I/O, so the waits poll).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ScriptsGameCore/Common/ExceptionLogManager.h"
#include "ScriptsGameCore/Common/SaveFileConfigs.h"
#include "engine/async/FireAndForget.h"
#include "engine/core/Engine.h"
#include "tests/ScriptsGameCore/Common/TestSupport.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/PollUntil.h"
#include "tests/support/TestEngineOptions.h"

namespace GameCore::test {

inline constexpr const char* kAuth = "Basic dGVzdGtleTp0ZXN0LXBhc3N3b3JkMTIz";

// What the game server saw of one call.
struct RpcCall {
    std::string path;
    std::string query;
    std::string contentType;
    std::string authorization;
    std::string body;
};

// The game server: answers each RPC with `status` and `reply`, optionally after the test opens
// the gate. Guarded, since its handlers run on the server's threads.
class FakeGameServer {
public:
    FakeGameServer()
    {
        _http.Server().Post(R"(/v2/rpc/(\w+))", [this](const httplib::Request& request, httplib::Response& response) {
            RpcCall call {request.path, request.has_param("unwrap") ? "unwrap" : "",
                request.get_header_value("Content-Type"), request.get_header_value("Authorization"), request.body};
            std::unique_lock lock(_mutex);
            _calls.push_back(std::move(call));
            _changed.notify_all();
            _changed.wait_for(lock, std::chrono::seconds(20), [this] { return !_holding; });
            response.status = _status;
            response.set_content(_reply, "application/json");
        });
    }
    ~FakeGameServer() { Release(); }

    void Answer(int status, std::string reply)
    {
        std::lock_guard lock(_mutex);
        _status = status;
        _reply = std::move(reply);
    }
    // Replies wait until Release.
    void Hold()
    {
        std::lock_guard lock(_mutex);
        _holding = true;
    }
    void Release()
    {
        std::lock_guard lock(_mutex);
        _holding = false;
        _changed.notify_all();
    }
    std::vector<RpcCall> Calls()
    {
        std::lock_guard lock(_mutex);
        return _calls;
    }
    int Port() const { return _http.Port(); }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<RpcCall> _calls;
    int _status = 200;
    std::string _reply = R"({"message":"ok","code":0,"timestamp":1})";
    bool _holding = false;
    gctest::LocalHttpServer _http;
};

class ExceptionLogTest : public ::testing::Test {
protected:
    // `rpcPort`: where the RPC goes; the fake game server's port when 0.
    explicit ExceptionLogTest(int rpcPort = 0)
    {
        _settings.Set("server_url", "127.0.0.1")
            .Set("server_scheme", "http")
            .Set("server_port", std::to_string(rpcPort ? rpcPort : _server.Port()))
            .Install();
        auto options = gctest::TestEngineOptions(_dir.Path());
        options.platform = engine::RuntimePlatform::LinuxPlayer;
        options.deviceModel = "Test Device";
        options.version = "1.2.3";
        _engine = std::make_unique<engine::Engine>(options);
        SaveFileConfigs::Init();
    }
    ~ExceptionLogTest() override { _engine.reset(); }

    std::filesystem::path SaveFilePath() const { return _dir / "persistent" / "Exceptions.sav"; }

    engine::Ref<ExceptionLogManager> Manager() { return Singleton<ExceptionLogManager>::Instance(); }

    // Polls the engine until `done` holds; false after `limit`.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        return gctest::PollUntil(done, [this] { _engine->Tick(0.0f); }, limit);
    }

    // One upload, run to its end; the text of the error it ended with, or "" when none.
    std::string UploadOnce(std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        auto outcome = std::make_shared<std::optional<std::string>>();
        engine::FireAndForget(RunUpload(outcome));
        EXPECT_TRUE(PumpUntil([&] { return outcome->has_value(); }, limit));
        return outcome->value_or("did not finish");
    }

    // Records an exception the way the log hook does, with a trace of the test's choosing.
    static void LogException(const std::string& condition, const std::string& trace = "at Game.Update ()")
    {
        engine::Log::Write(engine::LogType::Exception, condition, trace);
    }

    TempDir _dir;
    FakeGameServer _server;
    TestSettings _settings {_dir};
    LogRecorder _log;
    std::unique_ptr<engine::Engine> _engine;

private:
    static engine::Task<void> RunUpload(std::shared_ptr<std::optional<std::string>> outcome)
    {
        try {
            co_await DefaultExceptionLogUploader::UploadErrorLogToServerAsync();
            *outcome = "";
        } catch (const std::exception& error) {
            *outcome = error.what();
        }
    }
};

} // namespace GameCore::test
