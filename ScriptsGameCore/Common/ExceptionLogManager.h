#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ScriptsGameCore/Common/DefaultExceptionLogUploader.h"
#include "ScriptsGameCore/Common/ExceptionLogInfo.h"
#include "ScriptsGameCore/Common/ILogUploader.h"
#include "ScriptsGameCore/Common/Singleton.h"
#include "engine/core/Connection.h"
#include "engine/core/Log.h"
#include "engine/savefile/Settings.h"

namespace GameCore {

// Captures every exception that reaches the engine log, and the failures other parts report
// directly, as de-duplicated records in "Exceptions.sav" (key "exceptions"), and has them uploaded
// to the game server. One record per distinct message and stack trace per application run.
//
// Made without an object template at start-up, right after SaveFileConfigs::Init. Main thread only.
// A save that fails while recording never reaches the reporter: the record stays in memory (and
// is uploaded with the others), and a warning is logged. Nothing is recorded once the application
// quits.
class ExceptionLogManager : public Singleton<ExceptionLogManager> {
public:
    // Where a stack trace of an exception rethrown from an inner one is cut: the rest repeats it.
    static constexpr std::string_view kEndOfInnerTrace
        = "--- End of stack trace from previous location where exception was thrown ---";

    // Records one exception; only LogType::Exception is recorded. The three texts name the
    // reporter's origin, device and request ("" for none); a latency that is not a finite number
    // is stored as -1, the value of "none", so the save file stays readable.
    void ExceptionLogCallback(std::string_view condition, std::string_view stackTrace, engine::LogType type,
        std::string_view networkInterfaceName, std::string_view xDeviceId, std::string_view xRequestId, float xLatency);
    // The handler of the engine's log-message event: no tag, no ids, latency -1.
    void ExceptionLogCallbackInternal(
        const std::string& condition, const std::string& stackTrace, engine::LogType type);

    // Empties the cached list and saves the cache.
    void ClearExceptionLogsCache();
    // Removes from the cache the records an accepted upload carried (each once, compared whole) and
    // saves the cache; records added meanwhile stay.
    void RemoveUploadedLogs(const std::vector<ExceptionLog>& uploaded);
    // Empties the cached list and deletes the save file.
    void DeleteLogFile();
    // Replaces the uploader (none allowed). The default uploader keeps its timer running.
    void RegisterLogUploader(std::shared_ptr<ILogUploader> logUploader);
    // The version text of later records.
    void SetGameFullVersion(std::string gameFullVersion);
    // Throws engine::TracedError "This is a test exception for ExceptionLogManager.".
    void TestThrowException();

    const ExceptionLogInfo& ExceptionInfoCache() const { return _exceptionInfoCache; }

protected:
    bool Initialize() override;

private:
    void SaveCache();

    std::optional<engine::savefile::Settings> _saveSettings;
    const std::string kSaveKey = "exceptions";
    const std::string saveFileName = "Exceptions.sav";
    ExceptionLogInfo _exceptionInfoCache;
    std::vector<ExceptionLog> _runtimeExceptionLogs;
    std::shared_ptr<ILogUploader> _logUploader;
    std::string _gameFullVersion;
    // Kept for the manager's life so its timer goes on when another uploader is registered.
    std::shared_ptr<DefaultExceptionLogUploader> _defaultLogUploader;
    engine::Connection _logConnection;
};

} // namespace GameCore
