#pragma once
// How a web request ended. A request that has not finished (or was never sent) is InProgress.
#include <string_view>

namespace engine::web {

enum class WebRequestResult {
    InProgress,
    Success,
    // No reply: refused, unreachable, name not found, TLS failure, timed out, local file unreadable.
    ConnectionError,
    // A reply with HTTP status 400 or above; its body is kept.
    ProtocolError,
    // The reply could not be taken in: over the body limit, the download file not writable, no memory.
    DataProcessingError
};

// "InProgress", "Success", "ConnectionError", "ProtocolError", "DataProcessingError".
std::string_view WebRequestResultName(WebRequestResult result);

} // namespace engine::web
