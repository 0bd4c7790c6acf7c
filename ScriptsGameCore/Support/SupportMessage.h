#pragma once
// The support message as the "send_support_message" RPC carries it, inside {"content": ...}.
#include <string>

#include "engine/json/Json.h"

namespace GameCore {

struct SupportMessage {
    // The name of the ESupportType value.
    std::string type;
    std::string contact;
    std::string message;
};

GC_JSON_FIELDS(SupportMessage, type, contact, message)

} // namespace GameCore
