#pragma once

#include <string>
#include <string_view>

#include "engine/async/Task.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/web/WebRequest.h"

namespace GameCore {

// The game server's direct HTTP RPC, shared by the exception upload and the support form: a POST
// of a JSON text to one of the RPC addresses of Configs (RPC_EXCEPTION_URL, RPC_SUPPORT_MESSAGE_URL),
// with "Content-Type: application/json", the "Authorization" credential of the deployment settings
// (Configs::DIRECT_HTTP_AUTH, never logged) and a 20-second timeout. Whatever the HTTP status, a
// reply that arrives is a JSON object with `message`, `code` and `timestamp`; only the reply text
// decides whether the call was accepted (`code` 0).
class GameServerRpc {
public:
    GameServerRpc() = delete;

    static constexpr int kTimeoutSeconds = 20;

    // The request, not sent yet. Raises ConfigError when the credential setting is missing.
    static engine::web::WebRequest CreateRequest(std::string url, std::string json);

    // Sends the request and hands it back completed, whatever the outcome.
    static engine::Task<engine::web::WebRequest> Send(std::string url, std::string json);

    // Logs `apiName` + ", response:" + the reply text (information) and reads the text as T.
    // A text that is not JSON, or not of T's shape, raises engine::json::JsonError.
    template<class T> static T ReadReply(std::string_view apiName, const engine::web::WebRequest& request)
    {
        engine::Log::Info(std::string(apiName) + ", response:" + std::string(request.Text()));
        return engine::json::FromJson<T>(request.Text());
    }
};

} // namespace GameCore
