/*
 * Starts two analytics services and routes events through them. Initialize asks the device plugin
 * for its facts first, because both start-ups read them, then starts the product service at once
 * and the app service after an asynchronous dependency check. LogEvent sends an event or, while
 * the app service is not ready, holds it in _cachedEvents, and then passes it to
 * UpdateCustomEventData for the event log; the upload timer later sends what was held.
 * _isUserIdSet, raised by a stored short user id or by UpdateUserProperty, opens the game_open
 * routine, which a pause cancels and a resume starts again.
 */
#include "ScriptsGameCore/Platform/AnalyticsManager.h"

#include <charconv>
#include <chrono>
#include <utility>

#include "ScriptsGameCore/Common/PlatformConfigs.h"
#include "ScriptsGameCore/Common/TimeUtil.h"
#include "engine/async/Awaiters.h"
#include "engine/async/OperationCanceledError.h"
#include "engine/async/Routine.h"
#include "engine/core/CultureInfo.h"
#include "engine/core/DeploymentSettings.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/TypeName.h"
#include "engine/sdk/AppAnalytics.h"
#include "engine/sdk/ProductAnalytics.h"

namespace GameCore {
namespace {

using engine::Log;
using engine::Value;
using engine::sdk::AppAnalytics;
using engine::sdk::AppAnalyticsParameter;
using engine::sdk::DependencyStatus;
using engine::sdk::ParameterMap;
using engine::sdk::ProductAnalytics;

constexpr const char* kPluginClass = "com.corvane.lintora.JavaInterface";
constexpr float kUploadIntervalSeconds = 60;

std::string DeviceInfoJson(const std::vector<std::string>& info) { return engine::json::WriteCompact(info); }

std::string TrueFalse(bool value) { return value ? "true" : "false"; }

// The type name the warning about an unsupported parameter shows.
std::string KindName(const Value& value)
{
    if (value.GetKind() == Value::Kind::Any)
        return value.ToString();
    return engine::ValueKindName(value.GetKind());
}

// The result is a reference, so the empty map is static and outlives the call. The other branch
// stays valid only while the caller's shared pointer keeps its map alive.
const ParameterMap& OrEmpty(const AnalyticsManager::Parameters& parameters)
{
    static const ParameterMap kEmpty;
    return parameters ? *parameters : kEmpty;
}

} // namespace

AnalyticsManager::AnalyticsManager()
    : PRODUCT_ANALYTICS_API_KEY(engine::DeploymentSettings::GetOr("product_analytics_api_key", ""))
{
}

bool AnalyticsManager::Initialize()
{
    Log::Info("AnalyticsManager Init");
    // Must be non-zero before the event log is used: CreateCustomEventDataFile refuses to create a
    // file while _sessionId is 0.
    _sessionId = TimeUtil::GetLocalTime();
    GetGameObject()->SetName("AnalyticsManager");
    _isUserIdSet = false;

    // The order counts: GetUserDeviceInfo returns an empty list without the bridge, and both
    // service start-ups below read _deviceInfo through DeviceInfoEntry. Filled later, the user
    // properties would go out as empty texts.
    _androidBridge.emplace(kPluginClass);
    _deviceInfo = GetUserDeviceInfo();

    if (!PlatformConfigs::IsStandalonePlatform()) {
        InitProductAnalytics();
        InitAppAnalytics();
    }

    // A repeated Initialize restarts the existing timer instead of making a second one. With
    // fireAtStart off, the first flush comes one full interval after the start.
    if (_uploadTimer) {
        _uploadTimer->Restart();
    } else {
        _uploadTimer.emplace(
            kUploadIntervalSeconds, [this] { UploadEventToServer(); },
            engine::TimerOptions {.fireAtStart = false, .useRealTime = false, .owner = this});
        _uploadTimer->Start();
    }
    return true;
}

// --- Device plugin ---

std::vector<std::string> AnalyticsManager::GetUserDeviceInfo()
{
    Log::Info("AnalyticsManager GetUserDeviceInfo");
    if (!_androidBridge)
        return {};
    return _androidBridge->CallStatic<std::vector<std::string>>("appUserEventLogInfor");
}

std::string AnalyticsManager::GetNativeDeviceId()
{
    if (!_androidBridge)
        return {};
    return _androidBridge->CallStatic<std::string>("getDeviceId");
}

// The plugin promises four entries; a shorter answer gives empty texts rather than a crash.
std::string AnalyticsManager::DeviceInfoEntry(std::size_t index) const
{
    return index < _deviceInfo.size() ? _deviceInfo[index] : std::string();
}

// --- Service start-up ---

void AnalyticsManager::InitProductAnalytics()
{
    Log::Info("Analytics Init");
    ProductAnalytics& service = ProductAnalytics::Instance();
    service.SetServerUrl(engine::DeploymentSettings::GetOr("product_analytics_server_url", ""));
    service.SetEnableLogging(false);
    service.SetTrackingSessionEvents(true);
    // On failure _isProductAnalyticsInited stays false, and SendToProductAnalytics then drops each
    // event with a warning instead of calling the service.
    if (!service.Init(PRODUCT_ANALYTICS_API_KEY)) {
        Log::Error("Analytics Init failed: the product-analytics service stays off.");
        return;
    }
    const std::string shortUID = engine::PlayerPrefs::GetString("shortUID");
    // The device id stands in until a short user id is known; UpdateUserProperty replaces it
    // later.
    service.SetUserId(shortUID.empty() ? GetNativeDeviceId() : shortUID);
    Log::Info("Device Info: " + DeviceInfoJson(_deviceInfo));
    service.SetUserProperties({{"app_version", DeviceInfoEntry(0)}, {"os_version", DeviceInfoEntry(1)},
        {"device_name", DeviceInfoEntry(2)}, {"carrier", DeviceInfoEntry(3)}});
    _isProductAnalyticsInited = true;
}

void AnalyticsManager::InitAppAnalytics()
{
    Log::Info("AppAnalytics Init: checking dependencies.");
    // The answer may come later than this call returns, so the callback goes through a Ref that it
    // tests first, not through a bare this pointer.
    engine::Ref<AnalyticsManager> self(this);
    AppAnalytics::Instance().CheckAndFixDependenciesAsync([self](DependencyStatus status) {
        if (self)
            self->OnAppAnalyticsDependencies(status);
    });
}

void AnalyticsManager::OnAppAnalyticsDependencies(DependencyStatus status)
{
    _dependencyStatus = status;
    Log::Info(std::string("AppAnalytics dependency status: ") + engine::sdk::DependencyStatusName(status));
    if (status == DependencyStatus::Available) {
        SetupAppAnalytics();
        return;
    }
    Log::Error(
        std::string("Could not resolve all AppAnalytics dependencies: ") + engine::sdk::DependencyStatusName(status));
    // The service stays off for the run: what it held could never go out, and holding more would
    // only grow.
    _appAnalyticsCheckFailed = true;
    if (!_cachedEvents.empty()) {
        Log::Warning("AppAnalytics is off: " + std::to_string(_cachedEvents.size()) + " held events are dropped.");
        _cachedEvents.clear();
    }
}

void AnalyticsManager::SetupAppAnalytics()
{
    AppAnalytics& service = AppAnalytics::Instance();
    Log::Info("Enabling data collection.");
    service.SetAnalyticsCollectionEnabled(true);

    Log::Info("Set user properties.");
    Log::Info("Device Info: " + DeviceInfoJson(_deviceInfo));
    service.SetUserProperty("app_version", DeviceInfoEntry(0));
    service.SetUserProperty("os_version", DeviceInfoEntry(1));
    service.SetUserProperty("device_name", DeviceInfoEntry(2));
    service.SetUserProperty("carrier", DeviceInfoEntry(3));

    // The fifth entry is optional, hence the size check before the access. The comparison is
    // exact: "true" sets the flag, while "True" or a list of four entries leaves it false.
    _testFlight = _deviceInfo.size() > 4 && _deviceInfo[4] == "true";
    Log::Info(std::string("Is TestFlight: ") + (_testFlight ? "True" : "False"));

    const std::string shortUID = engine::PlayerPrefs::GetString("shortUID");
    Log::Info("Short UID: " + shortUID);
    // A device id does not count as a known user: _isUserIdSet is raised only in the other branch.
    // On a first run GameOpenRoutine therefore logs no game_open until UpdateUserProperty has been
    // called.
    if (shortUID.empty()) {
        const std::string deviceId = GetNativeDeviceId();
        Log::Info("Device ID: " + deviceId);
        service.SetUserId(deviceId);
    } else {
        service.SetUserId(shortUID);
        _isUserIdSet = true;
    }

    service.SetSessionTimeoutDuration(std::chrono::minutes(30));
    // From here on new events go straight to the service. Events held earlier are not flushed here
    // but wait for the next tick of the upload timer, so an event logged now can go out before
    // them.
    _isAppAnalyticsInited = true;
    Log::Info("AppAnalytics is ready.");
    StartGameOpenRoutine();
}

// --- Event path ---

void AnalyticsManager::LogEvent(LogEventName eventName, Parameters parameters)
{
    LogEvent(ToString(eventName), std::move(parameters));
}

void AnalyticsManager::LogEvent(LogEventName eventName, ParameterMap parameters)
{
    // The map moves into a shared one made for this event alone, which keeps it alive if the event
    // is held after the caller has returned.
    LogEvent(ToString(eventName), std::make_shared<ParameterMap>(std::move(parameters)));
}

void AnalyticsManager::LogEvent(const std::string& eventName, ParameterMap parameters)
{
    LogEvent(eventName, std::make_shared<ParameterMap>(std::move(parameters)));
}

void AnalyticsManager::LogEvent(const std::string& eventName, Parameters parameters)
{
    if (PlatformConfigs::IsStandalonePlatform())
        return;
    // Replaced here because the code below dereferences the map without another test, for the
    // product service and for the event log.
    if (!parameters)
        parameters = std::make_shared<ParameterMap>();
    try {
        // Passes once in the life of this object; repeats are neither sent nor recorded. The flag
        // is raised before the sending, so a failed first attempt is not tried again.
        if (eventName == "gameview_show") {
            if (_gameviewPoint)
                return;
            _gameviewPoint = true;
        }
        // The branch for user_regist bypasses the app service and its hold. For other events the
        // result of SendToAppAnalytics decides: true passes the event on to the product service
        // now, false leaves a held event to reach both services together in UploadEventToServer.
        if (eventName == "user_regist") {
            SendToProductAnalytics(eventName, *parameters);
        } else if (SendToAppAnalytics(eventName, parameters)) {
            SendToProductAnalytics(eventName, *parameters);
        }
    } catch (const std::exception& error) {
        Log::Warning("Error logging event " + eventName + ": " + error.what());
        return;
    }
    Log::Warning("LogEvent: " + eventName + " " + parameters->ToJsonText());
    // Also reached for an event that was only held. Its record is made now, at the time it
    // happened, and the later flush adds no second one.
    UpdateCustomEventData(eventName, *parameters);
}

void AnalyticsManager::SendToProductAnalytics(const std::string& eventName, const ParameterMap& parameters)
{
    if (!_isProductAnalyticsInited) {
        Log::Warning("ProductAnalytics is not initialized yet; event " + eventName + " is not sent to it.");
        return;
    }
    ProductAnalytics::Instance().LogEvent(eventName, parameters);
}

// Returns true only when the event went to the service. isCache marks an event that comes from the
// held list already, so that it is not put back there if the service is not ready.
bool AnalyticsManager::SendToAppAnalytics(const std::string& eventName, const Parameters& parameters, bool isCache)
{
    if (!_isAppAnalyticsInited) {
        if (_appAnalyticsCheckFailed) {
            Log::Warning("AppAnalytics is off; event " + eventName + " is not held for it.");
            return false;
        }
        Log::Warning("AppAnalytics is not ready yet; event " + eventName + " is held.");
        if (isCache)
            return false;
        _cachedEvents.push_back(AnalyticsEvent {eventName, parameters});
        return false;
    }
    std::vector<AppAnalyticsParameter> converted;
    // Integers are widened to 64 bits and floats to double. A null value throws before anything is
    // sent, so the event is lost as a whole, whereas a value of an unsupported kind costs only
    // that parameter: of {a: 1, b: an unsupported kind} the service gets a.
    for (const auto& [name, value] : OrEmpty(parameters)) {
        switch (value.GetKind()) {
        case Value::Kind::String:
            converted.push_back({name, value.AsString()});
            break;
        case Value::Kind::Int:
            converted.push_back({name, static_cast<std::int64_t>(value.AsInt())});
            break;
        case Value::Kind::Int64:
            converted.push_back({name, value.AsInt64()});
            break;
        case Value::Kind::Double:
            converted.push_back({name, value.AsDouble()});
            break;
        case Value::Kind::Float:
            converted.push_back({name, static_cast<double>(value.AsFloat())});
            break;
        case Value::Kind::Null:
            throw engine::NullReferenceError("The value of the parameter " + name + " is null.");
        default:
            Log::Warning("Unsupported parameter type: " + KindName(value));
            break;
        }
    }
    AppAnalytics::Instance().LogEvent(eventName, std::move(converted));
    return true;
}

void AnalyticsManager::UploadEventToServer()
{
    if (!_isAppAnalyticsInited || _cachedEvents.empty())
        return;
    // The list is emptied before the first send, so each held event is tried once, and an event
    // added during the loop lands in the new list without disturbing the iteration.
    std::vector<AnalyticsEvent> held = std::exchange(_cachedEvents, {});
    for (const AnalyticsEvent& event : held) {
        // One event that cannot be sent (a null value) must not hold back the rest, nor come back at
        // every later flush.
        try {
            if (SendToAppAnalytics(event.eventName, event.parameters, true))
                SendToProductAnalytics(event.eventName, OrEmpty(event.parameters));
        } catch (const std::exception& error) {
            Log::Warning("Error logging event " + event.eventName + ": " + error.what());
        }
    }
}

// --- Loading steps and the launcher's own events ---

void AnalyticsManager::TimeStart() { _beginTime = TimeUtil::GetLocalTime(); }

void AnalyticsManager::TimeStop() { _stopTime = TimeUtil::GetLocalTime(); }

// Needs TimeStart and then TimeStop, or a loading event, which moves the stop time too; both times
// start at 0.
std::int64_t AnalyticsManager::GetElapsedTimeInSeconds() const { return _stopTime - _beginTime; }

void AnalyticsManager::SendLoadingLogEvent(GameLoadingStep step, const std::optional<std::string>& extra)
{
    SendLoadingLogEvent(ToString(step), extra);
}

void AnalyticsManager::SendLoadingLogEvent(const std::string& step, const std::optional<std::string>& extra)
{
    // Only the stop time moves, so elapsed_time runs from TimeStart and not from the previous
    // step: with a start at 100, steps reported at 103 and 108 carry 3 and 8.
    TimeStop();
    ParameterMap parameters {{"step_name", step}, {"elapsed_time", _stopTime - _beginTime}};
    if (extra && !extra->empty())
        parameters.Set("extra", *extra);
    LogEvent(LogEventName::game_loading, std::move(parameters));
}

void AnalyticsManager::SendLanguageEvent()
{
    // HasKey tells a preference that was never saved from a stored one, and the missing one is
    // reported as "unset".
    const std::string language
        = engine::PlayerPrefs::HasKey("language") ? engine::PlayerPrefs::GetString("language") : std::string("unset");
    const std::string culture = engine::CultureInfo::CurrentCultureName();
    Log::Info("Language preference: " + language);
    Log::Info("Current culture: " + culture);
    LogEvent(LogEventName::user_language, {{"system_culture", culture}, {"game_language", language}});
}

void AnalyticsManager::SendLevelViewLogEvent()
{
    LogEvent(LogEventName::extra_views,
        {{"store", engine::PlayerPrefs::GetInt("open_store", 0)},
            {"backpack", engine::PlayerPrefs::GetInt("open_backpack", 0)},
            {"storybook", engine::PlayerPrefs::GetInt("open_storybook", 0)},
            {"personal_profile", engine::PlayerPrefs::GetInt("personal_profile", 0)}});
}

void AnalyticsManager::UpdateUserProperty(
    const std::string& shortUID, bool isTestAccount, const std::string& registTime, bool registEvent)
{
    std::int64_t parsed = 0;
    const char* end = registTime.data() + registTime.size();
    const auto [stop, error] = std::from_chars(registTime.data(), end, parsed);
    // The whole text must be a number: "12a" parses as 12 but stops before the end, so it counts
    // as invalid, as does a leading space or an empty text. The resulting 0 also keeps
    // CreateCustomEventDataFile from creating a log.
    if (registTime.empty() || error != std::errc() || stop != end) {
        Log::Warning("UpdateUserProperty: invalid registTime value '" + registTime + "', defaulting _registTime to 0.");
        parsed = 0;
    }
    _registTime = parsed;
    _isTestAccount = isTestAccount;
    if (PlatformConfigs::IsStandalonePlatform())
        return;

    // Comes after _registTime and _isTestAccount are set, because a new file stores both in its
    // header. The file is named after the short user id in PlayerPrefs, not after the argument, so
    // the caller must have saved the id already.
    CreateCustomEventDataFile();

    ProductAnalytics& product = ProductAnalytics::Instance();
    AppAnalytics& app = AppAnalytics::Instance();
    product.SetUserId(shortUID);
    app.SetUserId(shortUID);
    _isUserIdSet = true;

    app.SetUserProperty("test_account", TrueFalse(isTestAccount));
    product.SetUserProperty("test_account", TrueFalse(isTestAccount));
    app.SetUserProperty("regist_time", registTime);
    product.SetUserProperty("regist_time", registTime);

    // A true registEvent suppresses the event. The user id and properties are set on both services
    // beforehand.
    if (!registEvent)
        LogEvent(LogEventName::user_regist, {{"regist_time", registTime}});
    StartGameOpenRoutine();
}

// --- game_open and the application's pause ---

void AnalyticsManager::StartGameOpenRoutine() { engine::StartRoutine(*this, GameOpenRoutine()); }

engine::Task<void> AnalyticsManager::GameOpenRoutine()
{
    if (!_isUserIdSet) {
        Log::Info("User ID is not set, skip game_open event.");
        co_return;
    }
    // A resume or a new user id can start the routine while an earlier run still waits. Cancelling
    // that run first leaves one pending run, so the game_open events are not doubled.
    CancelGameOpen();
    _gameOpenEventCts.emplace();
    // Kept in the coroutine's own frame, because CancelGameOpen resets _gameOpenEventCts while
    // this run may still be suspended.
    const engine::CancellationToken token = _gameOpenEventCts->Token();
    try {
        co_await engine::WaitForSeconds(1.0f, token);
        LogEvent(LogEventName::game_open, {{"delay", "1"}});
        // This wait begins after the first event, so the second one goes out about 11 seconds
        // after the routine started.
        co_await engine::WaitForSeconds(10.0f, token);
        LogEvent(LogEventName::game_open, {{"delay", "10"}});
    } catch (const engine::OperationCanceledError&) {
        Log::Info("Game open event was cancelled");
    }
}

void AnalyticsManager::CancelGameOpen()
{
    if (!_gameOpenEventCts)
        return;
    _gameOpenEventCts->Cancel();
    _gameOpenEventCts.reset();
}

void AnalyticsManager::OnApplicationPause(bool paused)
{
    if (paused) {
        // The pending game_open is dropped first, and game_background is logged before the merge
        // so that its record is written with the others.
        CancelGameOpen();
        LogEvent("game_background");
        // Held records live in memory only; a paused phone app may never come back.
        CheckFileWriteAllTextSafe(true);
        return;
    }
    StartGameOpenRoutine();
}

void AnalyticsManager::OnApplicationQuit()
{
    // Writes the held records before the base class handles the quit, while this object is still
    // in use.
    CheckFileWriteAllTextSafe(true);
    Singleton<AnalyticsManager>::OnApplicationQuit();
}

} // namespace GameCore

GC_REGISTER_COMPONENT(GameCore::AnalyticsManager)
