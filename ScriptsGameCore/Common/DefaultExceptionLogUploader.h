#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ScriptsGameCore/Common/ILogUploader.h"
#include "engine/async/Task.h"
#include "engine/async/Timer.h"
#include "engine/json/Json.h"

namespace GameCore {

// Uploads the cached exception records to the game server's "report_client_exception" RPC: when
// made, whenever asked (every new record), and every kAutoUploadInterval seconds of game time.
// Each upload sends the whole cache as it is when the upload starts; an accepted upload (`code` 0)
// removes exactly the records it carried, so records captured while it was in flight go with the
// next one. A refused connection, a time-out, another code or a reply that is not JSON change
// nothing. Uploads may overlap. Main thread only; the timer stops when the uploader goes.
class DefaultExceptionLogUploader : public ILogUploader {
public:
    // The reply of a game-server RPC.
    struct Response {
        std::string message;
        // 0: accepted.
        int code = 0;
        int timestamp = 0;
    };

    // Starts the upload timer (which uploads at once) and logs "Init ExceptionUploader...".
    DefaultExceptionLogUploader();

    // Restarts the timer, or creates and starts it.
    void StartUploadTimer();
    // Starts UploadErrorLogToServerAsync without waiting for it.
    void UploadErrorLogToServer() override;
    // Touches no uploader state, so it may outlive the uploader that started it.
    static engine::Task<void> UploadErrorLogToServerAsync();

    int kAutoUploadInterval;

private:
    // One RPC to Configs::RPC_EXCEPTION_URL; none after a connection failure (time-out included).
    // `apiName` only names the call in the log.
    template<class T> static engine::Task<std::optional<T>> PostAsync(std::string apiName, std::string json);

    std::unique_ptr<engine::Timer> _uploadTimer;
};

GC_JSON_FIELDS(DefaultExceptionLogUploader::Response, message, code, timestamp)

} // namespace GameCore
