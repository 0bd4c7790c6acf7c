/*
 * Records each analytics call and, once Init has built an upload queue, turns logged events into
 * JSON and pushes them to it. The setters keep the address, user id and user properties that Init
 * and LogEvent read later. An address has to be set before Init, because only Init creates the
 * queue. Recording does not depend on any of this, so calls made before the start are listed too.
 */
#include "engine/sdk/ProductAnalytics.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/sdk/DefaultEventTransport.h"

namespace engine::sdk {
namespace {

constexpr const char* kServiceName = "ProductAnalytics";

// The characters are taken as unsigned char because std::isxdigit is undefined for negative
// values, which a plain char above 127 may have. Both letter cases pass.
bool IsHexKey(const std::string& key)
{
    return key.size() == 32
        && std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// Wall-clock time, so consecutive events can carry equal or even decreasing times if the system
// clock is adjusted.
std::int64_t NowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

ProductAnalytics::ProductAnalytics(Engine&) : transport_(MakeDefaultEventTransport()) { }

ProductAnalytics::~ProductAnalytics() = default;

ProductAnalytics& ProductAnalytics::Instance() { return Engine::Current().Service<ProductAnalytics>(); }

void ProductAnalytics::Record(std::string method, std::vector<std::string> arguments, ParameterMap parameters)
{
    calls_.push_back({std::move(method), std::move(arguments), std::move(parameters)});
}

void ProductAnalytics::SetServerUrl(std::string url)
{
    // Recorded first, while the text is still there; the next line moves it away. The other
    // setters that take text keep the same order.
    Record("SetServerUrl", {url});
    serverUrl_ = std::move(url);
}

void ProductAnalytics::SetEnableLogging(bool enabled)
{
    // The service keeps no log of its own here; the switch is recorded for the caller to check.
    Record("SetEnableLogging", {enabled ? "true" : "false"});
}

void ProductAnalytics::SetTrackingSessionEvents(bool enabled)
{
    Record("SetTrackingSessionEvents", {enabled ? "true" : "false"});
}

bool ProductAnalytics::Init(std::string apiKey)
{
    Record("Init", {apiKey});
    if (!IsHexKey(apiKey)) {
        Log::Error("ProductAnalytics: the API key is not 32 hexadecimal digits; the service stays off.");
        return false;
    }
    apiKey_ = std::move(apiKey);
    // The service counts as started from here on, so the exits below return true even though no
    // queue exists and nothing is uploaded.
    started_ = true;
    // Drops the queue of an earlier Init, so that the exits below cannot leave one running with
    // the old address.
    uploads_.reset();
    if (serverUrl_.empty())
        return true;
    if (!EventUploadQueue::IsAllowedUrl(serverUrl_)) {
        Log::Error("ProductAnalytics: the server address is neither https nor this machine; events are not sent.");
        return true;
    }
    if (!transport_) {
        Log::Warning("ProductAnalytics: no transport; events are not sent.");
        return true;
    }
    // The callback holds this, which stays valid because the service cannot be copied and uploads_
    // is declared last, so it is destroyed before the key that MakeBody reads. The transport moves
    // into the queue, leaving transport_ null until SetTransport fills it again.
    uploads_ = std::make_unique<EventUploadQueue>(
        kServiceName, serverUrl_, [this](const std::vector<json::Json>& events) { return MakeBody(events); },
        std::move(transport_), EventUploadQueue::Options {});
    return true;
}

void ProductAnalytics::SetUserId(std::string userId)
{
    Record("SetUserId", {userId});
    userId_ = std::move(userId);
}

void ProductAnalytics::SetUserProperties(const ParameterMap& properties)
{
    Record("SetUserProperties", {}, properties);
    // Merges into the properties already held: names missing from the argument keep their values,
    // and nothing is removed.
    for (const auto& [name, value] : properties)
        userProperties_.Set(name, value);
}

void ProductAnalytics::SetUserProperty(std::string name, Value value)
{
    Record("SetUserProperty", {name}, ParameterMap {{name, value}});
    userProperties_.Set(std::move(name), std::move(value));
}

void ProductAnalytics::LogEvent(std::string name, const ParameterMap& parameters)
{
    Record("LogEvent", {name}, parameters);
    // The call is already recorded at this point; without a queue the event itself is dropped, not
    // kept for a later Init.
    if (!started_ || !uploads_)
        return;
    json::Json event = json::Json::object();
    event["event_type"] = name;
    event["user_id"] = userId_;
    event["time"] = NowMilliseconds();
    event["event_properties"] = parameters.ToJsonValue();
    // A snapshot taken now, so properties set later appear only in later events. The user id above
    // is fixed in the same way.
    event["user_properties"] = userProperties_.ToJsonValue();
    uploads_->Push(std::move(event));
}

void ProductAnalytics::SetTransport(std::unique_ptr<IEventTransport> transport) { transport_ = std::move(transport); }

std::string ProductAnalytics::MakeBody(const std::vector<json::Json>& events) const
{
    json::Json body = json::Json::object();
    body["api_key"] = apiKey_;
    body["events"] = events;
    return json::WriteCompact(body);
}

} // namespace engine::sdk
