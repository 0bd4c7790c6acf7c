/*
 * Maps each result to its name as a string literal, so the returned view stays valid for the whole
 * run; a value outside the enum gives "Unknown".
 */
#include "engine/web/WebRequestResult.h"

namespace engine::web {

std::string_view WebRequestResultName(WebRequestResult result)
{
    switch (result) {
    case WebRequestResult::InProgress:
        return "InProgress";
    case WebRequestResult::Success:
        return "Success";
    case WebRequestResult::ConnectionError:
        return "ConnectionError";
    case WebRequestResult::ProtocolError:
        return "ProtocolError";
    case WebRequestResult::DataProcessingError:
        return "DataProcessingError";
    }
    return "Unknown";
}

} // namespace engine::web
