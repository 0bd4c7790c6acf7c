/*
 * Hands requests to a shared CurlWorker, which does the transfers on its own thread.
 */
#include "engine/web/WebClient.h"

#include "engine/core/DeploymentSettings.h"
#include "engine/web/detail/CurlWorker.h"

namespace engine::web {

WebClient::WebClient(Engine& engine)
    : worker_(
        std::make_shared<detail::CurlWorker>(engine, DeploymentSettings::GetOr("web_ca_file", ""), kDefaultMaxParallel))
{
}

WebClient::~WebClient() = default;

void WebClient::SetMaxParallel(int count) { worker_->SetMaxParallel(count); }

int WebClient::MaxParallel() const { return worker_->MaxParallel(); }

void WebClient::Start(const std::shared_ptr<detail::Transfer>& transfer)
{
    // Set before starting, so that WebRequest::Dispose can reach the worker to cancel.
    transfer->worker = worker_;
    worker_->Start(transfer);
}

} // namespace engine::web
