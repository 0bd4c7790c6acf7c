#pragma once
// Our mobile app-analytics service: the running engine's shared instance. Every call is recorded in
// order (Calls(), which tests read).
//
// The start-up dependency check is asynchronous: its result arrives on the main thread at the start
// of the next frame, never inside the call. Its outcome is the deployment setting
// "app_analytics_dependency_status" (a DependencyStatus name; absent or empty means Available, an
// unknown name UnavailableOther). Once the check found the dependencies available, collection is on
// and the setting "app_analytics_ingestion_url" names an address that EventUploadQueue::IsAllowedUrl
// accepts, events also go out as batched JSON POSTs: {"events": [{"name", "user_id", "timestamp_ms",
// "params", "user_properties"}]}. Main thread only.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/sdk/AppAnalyticsParameter.h"
#include "engine/sdk/DependencyStatus.h"
#include "engine/sdk/EventUploadQueue.h"
#include "engine/sdk/IEventTransport.h"

namespace engine {
class Engine;
}

namespace engine::sdk {

class AppAnalytics {
public:
    struct Call {
        std::string method;
        std::vector<std::string> arguments;
        std::vector<AppAnalyticsParameter> parameters;
    };

    explicit AppAnalytics(Engine& engine);
    AppAnalytics(const AppAnalytics&) = delete;
    AppAnalytics& operator=(const AppAnalytics&) = delete;
    ~AppAnalytics();

    // The running engine's instance (throws std::logic_error when none runs).
    static AppAnalytics& Instance();

    // `onResult` runs once on the main thread in a later frame, unless the engine goes first.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onResult);
    void SetAnalyticsCollectionEnabled(bool enabled);
    void SetUserProperty(std::string name, std::string value);
    void SetUserId(std::string userId);
    void SetSessionTimeoutDuration(std::chrono::milliseconds timeout);
    void LogEvent(std::string name, std::vector<AppAnalyticsParameter> parameters);

    const std::vector<Call>& Calls() const { return calls_; }
    // What the events go out through; by default engine/web. Takes effect for the next sending start.
    void SetTransport(std::unique_ptr<IEventTransport> transport);
    // Null until events can go out (see above).
    EventUploadQueue* Uploads() { return uploads_.get(); }

private:
    void Record(
        std::string method, std::vector<std::string> arguments, std::vector<AppAnalyticsParameter> parameters = {});
    // Makes the upload queue once everything it needs is there.
    void StartSendingIfReady();

    Engine& engine_;
    std::vector<Call> calls_;
    std::string userId_;
    std::map<std::string, std::string> userProperties_;
    bool collectionEnabled_ = false;
    bool available_ = false;
    bool sendingRefused_ = false;
    // Posted results hold it weakly, so a result posted before this service went is dropped.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::unique_ptr<IEventTransport> transport_;
    std::unique_ptr<EventUploadQueue> uploads_;
};

} // namespace engine::sdk
