/*
 * Turns exception messages from the engine log into records, keeps them in a cache that is written
 * to disk after each new record, and asks the uploader to send them. Start-up loads the cache left
 * by earlier runs and raises its run number before it connects the log handler, so new records
 * carry the number of the current run. Two lists work together: the persisted cache, which shrinks
 * when an upload is accepted, and a memory-only list of this run's records, which does not shrink
 * then and so keeps a repeated exception from being recorded twice.
 */
#include "ScriptsGameCore/Common/ExceptionLogManager.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "ScriptsGameCore/Common/SaveFileConfigs.h"
#include "ScriptsGameCore/Common/TimeUtil.h"
#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Errors.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/savefile/SaveFile.h"

GC_REGISTER_COMPONENT(GameCore::ExceptionLogManager)

namespace GameCore {

bool ExceptionLogManager::Initialize()
{
    engine::Log::SetFilter(engine::LogType::Exception);
    if (!_saveSettings)
        _saveSettings.emplace(SaveFileConfigs::GetRelativePath(saveFileName));

    // Stays empty when the file is absent or its load throws; both cases start from an empty
    // cache, whose run number then becomes 1.
    std::optional<ExceptionLogInfo> loaded;
    try {
        if (engine::savefile::SaveFile::FileExists(*_saveSettings))
            loaded = engine::savefile::SaveFile::Load<ExceptionLogInfo>(kSaveKey, *_saveSettings);
    } catch (const std::exception&) {
        // Unreadable, undecryptable or without the key: it is dropped without a word, as it holds
        // nothing that can be recovered.
        try {
            engine::savefile::SaveFile::DeleteFile(*_saveSettings);
        } catch (const std::exception&) {
        }
    }
    _exceptionInfoCache = loaded ? std::move(*loaded) : ExceptionLogInfo {};
    // The raised number stays in memory until the next save writes the cache; a file that holds 4
    // gives this run's records 5.
    _exceptionInfoCache.dataVersion += 1;

    _runtimeExceptionLogs.clear();
    _gameFullVersion = engine::Application::Version();
    // Connected once the cache, run number and version text are in place, because the handler
    // reads them. The uploader is set just after, and the callback tests it for null.
    _logConnection = engine::Log::MessageReceived().Connect(
        [this](const std::string& condition, const std::string& stackTrace, engine::LogType type) {
            ExceptionLogCallbackInternal(condition, stackTrace, type);
        });
    _defaultLogUploader = std::make_shared<DefaultExceptionLogUploader>();
    _logUploader = _defaultLogUploader;
    engine::Log::Info("InitExceptionLogger...");
    return true;
}

void ExceptionLogManager::ExceptionLogCallbackInternal(
    const std::string& condition, const std::string& stackTrace, engine::LogType type)
{
    ExceptionLogCallback(condition, stackTrace, type, "", "", "", -1.0f);
}

void ExceptionLogManager::ExceptionLogCallback(std::string_view condition, std::string_view stackTrace,
    engine::LogType type, std::string_view networkInterfaceName, std::string_view xDeviceId,
    std::string_view xRequestId, float xLatency)
{
    if (type != engine::LogType::Exception || Quitting())
        return;
    // Without the marker, find returns npos and substr keeps the whole trace.
    std::string_view trace = stackTrace.substr(0, stackTrace.find(kEndOfInnerTrace));
    std::string key = std::string(condition) + "\n" + std::string(trace);

    auto sameKey = [&key](const ExceptionLog& record) { return record.stackTrace == key; };
    // This list is needed beside the cache: once an accepted upload has removed a record from the
    // cache, only this check still stops a repeat.
    if (std::any_of(_runtimeExceptionLogs.begin(), _runtimeExceptionLogs.end(), sameKey))
        return;
    const std::int64_t dataVersion = _exceptionInfoCache.dataVersion;
    const auto& cached = _exceptionInfoCache.exceptionLogs;
    // A record of an earlier run with the same key is no duplicate, so an exception that persists
    // gets a new record in the next run.
    if (std::any_of(cached.begin(), cached.end(),
            [&](const ExceptionLog& record) { return sameKey(record) && record.happenOnDataVersion == dataVersion; }))
        return;

    ExceptionLog record;
    record.timestamp = TimeUtil::GetLocalTime();
    record.stackTrace = key;
    record.appVersion = _gameFullVersion;
    record.userId = engine::PlayerPrefs::GetString("shortUID", "");
    record.platform = engine::Application::RuntimePlatformName();
    record.deviceModel = engine::Application::DeviceModel();
    record.happenOnDataVersion = dataVersion;
    record.networkInterfaceName = std::string(networkInterfaceName);
    record.xDeviceId = std::string(xDeviceId);
    record.xRequestId = std::string(xRequestId);
    record.xLatency = std::isfinite(xLatency) ? xLatency : -1.0f;

    // Copied into the cache first and moved into the run's list second; the other way round would
    // cache an emptied record.
    _exceptionInfoCache.exceptionLogs.push_back(record);
    _runtimeExceptionLogs.push_back(std::move(record));
    // The reporter is usually a frame that is failing already; a full disk must not make it fail
    // again. The record stays cached and goes with the next upload and the next save.
    try {
        SaveCache();
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("ExceptionLogManager: the exception log could not be saved: ") + error.what());
    }
    // Logged as information, a type on which the callback returns at once, so this message cannot
    // lead to another record.
    engine::Log::Info("ExceptionLoggerManager, new error collected: " + key);
    if (_logUploader)
        _logUploader->UploadErrorLogToServer();
}

void ExceptionLogManager::ClearExceptionLogsCache()
{
    // The run's own list is left as it is, so an exception already recorded in this run stays out
    // of the emptied cache when it recurs.
    _exceptionInfoCache.exceptionLogs.clear();
    SaveCache();
}

void ExceptionLogManager::RemoveUploadedLogs(const std::vector<ExceptionLog>& uploaded)
{
    auto& cached = _exceptionInfoCache.exceptionLogs;
    bool removed = false;
    for (const ExceptionLog& record : uploaded) {
        // A record that has left the cache since the upload began, for instance through
        // ClearExceptionLogsCache, is skipped.
        auto it = std::find(cached.begin(), cached.end(), record);
        if (it == cached.end())
            continue;
        cached.erase(it);
        removed = true;
    }
    if (removed)
        SaveCache();
}

void ExceptionLogManager::DeleteLogFile()
{
    _exceptionInfoCache.exceptionLogs.clear();
    engine::savefile::SaveFile::DeleteFile(*_saveSettings);
}

void ExceptionLogManager::RegisterLogUploader(std::shared_ptr<ILogUploader> logUploader)
{
    _logUploader = std::move(logUploader);
}

void ExceptionLogManager::SetGameFullVersion(std::string gameFullVersion)
{
    _gameFullVersion = std::move(gameFullVersion);
}

void ExceptionLogManager::TestThrowException()
{
    throw engine::TracedError("This is a test exception for ExceptionLogManager.");
}

// Dereferences _saveSettings, so Initialize must have run. An error from the save passes to the
// caller; ExceptionLogCallback is the one caller here that catches it.
void ExceptionLogManager::SaveCache()
{
    engine::savefile::SaveFile::Save(kSaveKey, _exceptionInfoCache, *_saveSettings);
}

} // namespace GameCore
