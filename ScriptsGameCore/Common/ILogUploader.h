#pragma once

namespace GameCore {

// Sends the cached exception records somewhere; exchangeable through
// ExceptionLogManager::RegisterLogUploader.
class ILogUploader {
public:
    virtual ~ILogUploader() = default;
    // Asks for the cached records to be sent; returns at once.
    virtual void UploadErrorLogToServer() = 0;
};

} // namespace GameCore
