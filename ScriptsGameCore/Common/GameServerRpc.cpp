/*
 * Builds the JSON POST for the game server and sends it: Send passes its arguments to
 * CreateRequest, awaits the exchange and returns the request object itself, from which the caller
 * reads the reply, for example through ReadReply.
 */
#include "ScriptsGameCore/Common/GameServerRpc.h"

#include "ScriptsGameCore/Common/Configs.h"

namespace GameCore {

engine::web::WebRequest GameServerRpc::CreateRequest(std::string url, std::string json)
{
    auto request = engine::web::WebRequest::Post(std::move(url), std::move(json));
    request.SetRequestHeader("Content-Type", "application/json");
    request.SetRequestHeader("Authorization", Configs::DIRECT_HTTP_AUTH());
    request.SetTimeout(kTimeoutSeconds);
    return request;
}

engine::Task<engine::web::WebRequest> GameServerRpc::Send(std::string url, std::string json)
{
    auto request = CreateRequest(std::move(url), std::move(json));
    co_await request.Send();
    co_return std::move(request);
}

} // namespace GameCore
