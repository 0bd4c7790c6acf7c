#pragma once
// Our product-analytics service: the running engine's shared instance. Every call is recorded in
// order (Calls(), which tests read). Once started with a valid key and given an ingestion address
// (SetServerUrl) that EventUploadQueue::IsAllowedUrl accepts, its events also go out as batched JSON
// POSTs: {"api_key": key, "events": [{"event_type", "user_id", "time" (ms since 1970), "event_properties",
// "user_properties"}]}. The key is never logged. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/sdk/EventUploadQueue.h"
#include "engine/sdk/IEventTransport.h"
#include "engine/sdk/ParameterMap.h"

namespace engine {
class Engine;
}

namespace engine::sdk {

class ProductAnalytics {
public:
    struct Call {
        std::string method;
        std::vector<std::string> arguments;
        ParameterMap parameters;
    };

    explicit ProductAnalytics(Engine& engine);
    ProductAnalytics(const ProductAnalytics&) = delete;
    ProductAnalytics& operator=(const ProductAnalytics&) = delete;
    ~ProductAnalytics();

    // The running engine's instance (throws std::logic_error when none runs).
    static ProductAnalytics& Instance();

    void SetServerUrl(std::string url);
    void SetEnableLogging(bool enabled);
    void SetTrackingSessionEvents(bool enabled);
    // False (error logged, nothing sent) when the key is not 32 hexadecimal digits.
    bool Init(std::string apiKey);
    bool IsStarted() const { return started_; }
    void SetUserId(std::string userId);
    void SetUserProperties(const ParameterMap& properties);
    void SetUserProperty(std::string name, Value value);
    void LogEvent(std::string name, const ParameterMap& parameters);

    const std::vector<Call>& Calls() const { return calls_; }
    // What the events go out through; takes effect at the next Init. By default engine/web.
    void SetTransport(std::unique_ptr<IEventTransport> transport);
    // Null until Init found an ingestion address.
    EventUploadQueue* Uploads() { return uploads_.get(); }

private:
    void Record(std::string method, std::vector<std::string> arguments, ParameterMap parameters = {});
    std::string MakeBody(const std::vector<json::Json>& events) const;

    std::vector<Call> calls_;
    std::string serverUrl_;
    std::string apiKey_;
    std::string userId_;
    ParameterMap userProperties_;
    bool started_ = false;
    std::unique_ptr<IEventTransport> transport_;
    std::unique_ptr<EventUploadQueue> uploads_;
};

} // namespace engine::sdk
