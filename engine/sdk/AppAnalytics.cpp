/*
 * Records each analytics call and, once sending is possible, turns logged events into JSON for an
 * upload queue. The dependency result and the collection switch can arrive in either order, so
 * both end by trying to start sending. Starting needs both of them, an accepted address and a
 * transport, and it hands the transport over to the queue. Events logged before that moment stay
 * in the call record only and are not sent later.
 */
#include "engine/sdk/AppAnalytics.h"

#include <chrono>

#include "engine/core/DeploymentSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/sdk/DefaultEventTransport.h"

namespace engine::sdk {
namespace {

constexpr const char* kServiceName = "AppAnalytics";

DependencyStatus ConfiguredStatus()
{
    const std::string name = DeploymentSettings::GetOr("app_analytics_dependency_status", "");
    if (name.empty())
        return DependencyStatus::Available;
    if (auto status = ParseDependencyStatus(name))
        return *status;
    // An unknown name counts as unavailable, so a typing error in the setting keeps sending off
    // instead of turning it on.
    Log::Error("AppAnalytics: the setting \"app_analytics_dependency_status\" names no dependency status.");
    return DependencyStatus::UnavailableOther;
}

// Wall-clock time since the system clock's epoch, so a clock change on the device shows in the
// timestamps.
std::int64_t NowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

AppAnalytics::AppAnalytics(Engine& engine) : engine_(engine), transport_(MakeDefaultEventTransport()) { }

AppAnalytics::~AppAnalytics() = default;

AppAnalytics& AppAnalytics::Instance() { return Engine::Current().Service<AppAnalytics>(); }

void AppAnalytics::Record(
    std::string method, std::vector<std::string> arguments, std::vector<AppAnalyticsParameter> parameters)
{
    calls_.push_back({std::move(method), std::move(arguments), std::move(parameters)});
}

void AppAnalytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onResult)
{
    Record("CheckAndFixDependenciesAsync", {});
    // The setting is read at the time of the call; a change before the posted result runs has no
    // effect on it.
    const DependencyStatus status = ConfiguredStatus();
    // The posted function can outlive this service. The weak pointer expires with it, and is
    // tested before any member is touched.
    std::weak_ptr<int> alive = alive_;
    engine_.Post([this, alive, status, onResult = std::move(onResult)] {
        if (alive.expired())
            return;
        available_ = status == DependencyStatus::Available;
        // Runs before the callback, so an event logged from inside onResult can already reach the
        // queue.
        StartSendingIfReady();
        if (onResult)
            onResult(status);
    });
}

void AppAnalytics::SetAnalyticsCollectionEnabled(bool enabled)
{
    Record("SetAnalyticsCollectionEnabled", {enabled ? "true" : "false"});
    collectionEnabled_ = enabled;
    // Turning collection off does not remove an existing queue: new events stop entering it, while
    // those already queued still go out.
    StartSendingIfReady();
}

void AppAnalytics::SetUserProperty(std::string name, std::string value)
{
    // Recorded first, while name and value are still whole; the next line moves both away.
    Record("SetUserProperty", {name, value});
    userProperties_[std::move(name)] = std::move(value);
}

void AppAnalytics::SetUserId(std::string userId)
{
    Record("SetUserId", {userId});
    userId_ = std::move(userId);
}

void AppAnalytics::SetSessionTimeoutDuration(std::chrono::milliseconds timeout)
{
    Record("SetSessionTimeoutDuration", {std::to_string(timeout.count())});
}

void AppAnalytics::LogEvent(std::string name, std::vector<AppAnalyticsParameter> parameters)
{
    // The parameters are copied into the record because the event below is built from them again.
    Record("LogEvent", {name}, parameters);
    if (!uploads_ || !collectionEnabled_)
        return;
    json::Json params = json::Json::object();
    for (const AppAnalyticsParameter& parameter : parameters)
        params[parameter.name] = parameter.ValueToJson();
    json::Json event = json::Json::object();
    event["name"] = std::move(name);
    // User id and properties are stored as they are now, so a later change does not alter events
    // already waiting.
    event["user_id"] = userId_;
    event["timestamp_ms"] = NowMilliseconds();
    event["params"] = std::move(params);
    event["user_properties"] = userProperties_;
    uploads_->Push(std::move(event));
}

void AppAnalytics::SetTransport(std::unique_ptr<IEventTransport> transport) { transport_ = std::move(transport); }

void AppAnalytics::StartSendingIfReady()
{
    // An existing queue is kept for good. The refusal flag stops later calls from logging the same
    // problem again.
    if (uploads_ || sendingRefused_ || !available_ || !collectionEnabled_)
        return;
    const std::string url = DeploymentSettings::GetOr("app_analytics_ingestion_url", "");
    // An absent address is a normal setup and sets no refusal, so a later call looks the setting
    // up again.
    if (url.empty())
        return;
    if (!EventUploadQueue::IsAllowedUrl(url)) {
        sendingRefused_ = true;
        Log::Error("AppAnalytics: the ingestion address is neither https nor this machine; events are not sent.");
        return;
    }
    if (!transport_) {
        sendingRefused_ = true;
        Log::Warning("AppAnalytics: no transport; events are not sent.");
        return;
    }
    // The body maker captures nothing, so the queue can call it without depending on this object.
    // After the move transport_ is null.
    uploads_ = std::make_unique<EventUploadQueue>(
        kServiceName, url,
        [](const std::vector<json::Json>& events) {
            json::Json body = json::Json::object();
            body["events"] = events;
            return json::WriteCompact(body);
        },
        std::move(transport_), EventUploadQueue::Options {});
}

} // namespace engine::sdk
