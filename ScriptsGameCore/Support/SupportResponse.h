#pragma once
// The game server's reply to "send_support_message". Only `code` is read: the message counts as
// accepted only when it is present and 0, so an empty object or an error body is no acceptance.
#include <optional>
#include <string>

#include "engine/json/Json.h"

namespace GameCore {

struct SupportResponse {
    std::string message;
    // Absent (or null) in the reply: none.
    std::optional<int> code;
    int timestamp = 0;

    bool IsAccepted() const { return code == 0; }
};

GC_JSON_FIELDS(SupportResponse, message, code, timestamp)

} // namespace GameCore
