#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ScriptsGameCore/Common/Singleton.h"
#include "ScriptsGameCore/Platform/AnalyticsEvent.h"
#include "ScriptsGameCore/Platform/CustomEventData.h"
#include "ScriptsGameCore/Platform/CustomEventDataList.h"
#include "ScriptsGameCore/Platform/GameLoadingStep.h"
#include "ScriptsGameCore/Platform/LogEventName.h"
#include "engine/async/CancellationTokenSource.h"
#include "engine/async/Task.h"
#include "engine/async/Timer.h"
#include "engine/sdk/DependencyStatus.h"
#include "engine/sdk/ParameterMap.h"
#include "engine/sdk/PluginObject.h"

namespace GameCore {

// The one entry point through which the launcher and the gameplay report analytics: it times the
// start-up's loading steps, feeds the product-analytics and the app-analytics services, holds events
// back until the app-analytics service is ready, and hands every event it sends to the per-user event
// log file ("<short user id>_event_log.json" in the persistent-data folder), which the gameplay
// uploads in batches itself. On desktop builds both services stay off and no event is sent or
// recorded; step timing and device queries still work.
//
// Created bare on the first Instance(); ready as soon as it is initialised. Main thread only, except
// that the event-log merge is guarded against a caller on another thread (a lock and a busy flag).
class AnalyticsManager : public Singleton<AnalyticsManager> {
public:
    using Parameters = std::shared_ptr<engine::sdk::ParameterMap>;

    AnalyticsManager();

    // The event path: both services (or the product-analytics one only, for user_regist), then the
    // event log. A null map counts as an empty one. A failure while recording the event reaches the
    // caller; one while sending is logged and costs the event its record.
    void LogEvent(LogEventName eventName, Parameters parameters);
    void LogEvent(LogEventName eventName, engine::sdk::ParameterMap parameters = {});
    void LogEvent(const std::string& eventName, Parameters parameters);
    void LogEvent(const std::string& eventName, engine::sdk::ParameterMap parameters = {});

    void TimeStart();
    void TimeStop();
    std::int64_t GetElapsedTimeInSeconds() const;

    void SendLoadingLogEvent(GameLoadingStep step, const std::optional<std::string>& extra = std::nullopt);
    void SendLoadingLogEvent(const std::string& step, const std::optional<std::string>& extra = std::nullopt);
    void SendLanguageEvent();
    void SendLevelViewLogEvent();

    // Called by the gameplay once the user is known. `registTime` is whole seconds since 1970 as text.
    void UpdateUserProperty(
        const std::string& shortUID, bool isTestAccount, const std::string& registTime, bool registEvent);

    bool IsUserIdSet() const { return _isUserIdSet; }
    bool IsTestFlight() const { return _testFlight; }
    // A new question to the device plugin each time.
    std::vector<std::string> GetUserDeviceInfo();
    std::string GetNativeDeviceId();

    void InitProductAnalytics();
    void InitAppAnalytics();
    // Sends the held events once the app-analytics service is ready (the 60-second timer).
    void UploadEventToServer();
    void initData() { }

    // --- The event log file ---

    // Holds one record for an event (nothing without a usable short user id); a full hold starts a
    // merge.
    void UpdateCustomEventData(const std::string& eventName, const engine::sdk::ParameterMap& parameters);
    // Merges the held records into the file, sorted by time and renumbered, and refreshes the upload
    // batch. All the work is done before it returns: the task is already finished, or failed with
    // the merge's failure (the held records and the batch then stay as they were).
    engine::Task<void> CheckFileWriteAllText(bool forceWrite);
    // The current batch as indented JSON; none while a merge runs; "" before the first batch.
    std::optional<std::string> GetStoredCustomEventData() const;
    // Removes the first `removeCount` events from the file (after an upload of them).
    void DeleteCustomEventData(int removeCount);

protected:
    bool Initialize() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void SendToProductAnalytics(const std::string& eventName, const engine::sdk::ParameterMap& parameters);
    bool SendToAppAnalytics(const std::string& eventName, const Parameters& parameters, bool isCache = false);
    void OnAppAnalyticsDependencies(engine::sdk::DependencyStatus status);
    void SetupAppAnalytics();
    void StartGameOpenRoutine();
    engine::Task<void> GameOpenRoutine();
    void CancelGameOpen();
    std::string DeviceInfoEntry(std::size_t index) const;

    bool CreateCustomEventDataFile();
    void CheckFileWriteAllTextSafe(bool forceWrite);
    void MergeEventLog(bool forceWrite);
    // The file of `shortUID`; none (with a warning) when the id is not a plain name.
    static std::optional<std::filesystem::path> EventLogPath(const std::string& shortUID);

    std::optional<engine::sdk::PluginObject> _androidBridge;
    bool _isProductAnalyticsInited = false;
    bool _isAppAnalyticsInited = false;
    engine::sdk::DependencyStatus _dependencyStatus = engine::sdk::DependencyStatus::UnavailableOther;
    // Set once the dependency check reported anything but available: the service stays off.
    bool _appAnalyticsCheckFailed = false;
    const std::string PRODUCT_ANALYTICS_API_KEY;
    std::int64_t _beginTime = 0;
    std::int64_t _stopTime = 0;
    std::vector<AnalyticsEvent> _cachedEvents;
    std::optional<engine::Timer> _uploadTimer;
    bool _gameviewPoint = false;
    bool _testFlight = false;
    std::vector<std::string> _deviceInfo;
    std::optional<engine::CancellationTokenSource> _gameOpenEventCts;
    std::int64_t _registTime = 0;
    bool _isTestAccount = false;
    std::vector<CustomEventData> _storedCustomEvents;
    std::optional<CustomEventDataList> _storedCustomEventData;
    std::atomic<bool> _lockStoreData = false;
    int _uploadEventCount = 10;
    int _maxWriteCount = 10;
    std::int64_t _sessionId = 0;
    bool _isUserIdSet = false;
    static inline std::mutex _eventDataFileLock;
};

} // namespace GameCore
