/*
 * Posts the cached exception records to the game server and drops them from the cache once
 * accepted. The timer and UploadErrorLogToServer start the same static coroutine, which copies the
 * cache, awaits PostAsync and hands that copy back to the manager for removal. Overlapping runs
 * share only the manager's cache, so two of them can carry the same record.
 */
#include "ScriptsGameCore/Common/DefaultExceptionLogUploader.h"

#include <vector>

#include "ScriptsGameCore/Common/Configs.h"
#include "ScriptsGameCore/Common/ExceptionLogManager.h"
#include "ScriptsGameCore/Common/GameServerRpc.h"
#include "engine/async/FireAndForget.h"
#include "engine/core/Log.h"

namespace GameCore {

DefaultExceptionLogUploader::DefaultExceptionLogUploader() : kAutoUploadInterval(60)
{
    StartUploadTimer();
    engine::Log::Info("Init ExceptionUploader...");
}

void DefaultExceptionLogUploader::StartUploadTimer()
{
    if (_uploadTimer) {
        _uploadTimer->Restart();
        return;
    }
    engine::TimerOptions options;
    // Makes the first upload happen on start instead of one interval, 60 seconds, later.
    options.fireAtStart = true;
    _uploadTimer = std::make_unique<engine::Timer>(
        static_cast<float>(kAutoUploadInterval), [] { engine::FireAndForget(UploadErrorLogToServerAsync()); }, options);
    _uploadTimer->Start();
}

void DefaultExceptionLogUploader::UploadErrorLogToServer() { engine::FireAndForget(UploadErrorLogToServerAsync()); }

engine::Task<void> DefaultExceptionLogUploader::UploadErrorLogToServerAsync()
{
    engine::Ref<ExceptionLogManager> manager = Singleton<ExceptionLogManager>::Instance();
    if (!manager)
        co_return;
    // What this request carries, and so all that its acceptance may remove.
    std::vector<ExceptionLog> sent = manager->ExceptionInfoCache().exceptionLogs;
    // An empty cache sends no request, so idle timer ticks cost no traffic.
    if (sent.empty())
        co_return;
    engine::Log::Info("UploadErrorLogToServer, exception count: " + std::to_string(sent.size()));
    std::string body = "{\"exceptionLogs\":" + engine::json::WriteCompact(engine::json::ToJsonValue(sent)) + "}";
    std::optional<Response> response = co_await PostAsync<Response>("report_client_exception", std::move(body));
    if (!response || response->code != 0)
        co_return;
    // The manager is looked up again because it may have gone while the request was awaited.
    if (engine::Ref<ExceptionLogManager> current = Singleton<ExceptionLogManager>::TryGetInstance(false))
        current->RemoveUploadedLogs(sent);
}

template<class T>
engine::Task<std::optional<T>> DefaultExceptionLogUploader::PostAsync(std::string apiName, std::string json)
{
    engine::web::WebRequest request = co_await GameServerRpc::Send(Configs::RPC_EXCEPTION_URL(), std::move(json));
    // Only a connection failure ends here; other results, server error replies included, go to
    // ReadReply, which decides whether there is a usable response.
    if (request.Result() == engine::web::WebRequestResult::ConnectionError)
        co_return std::nullopt;
    co_return GameServerRpc::ReadReply<T>(apiName, request);
}

} // namespace GameCore
