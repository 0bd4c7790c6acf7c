#pragma once

#include <cstdint>
#include <string>

#include "engine/json/Json.h"

namespace GameCore {

// One captured exception, as saved in "Exceptions.sav" and uploaded to the game server; the
// members in this order are the JSON fields in this order.
struct ExceptionLog {
    // Capture time, whole seconds since 1970-01-01 UTC.
    std::int64_t timestamp = 0;
    // The de-duplication key: the message, a line feed, and the stack trace cut at the first
    // end-of-inner-trace marker.
    std::string stackTrace;
    std::string appVersion;
    // The player preference "shortUID" ("" when unset).
    std::string userId;
    std::string platform;
    std::string deviceModel;
    // The cache's dataVersion (the application run) when the record was made.
    std::int64_t happenOnDataVersion = 0;
    // Origin tag of the reporter; "" from the log hook.
    std::string networkInterfaceName;
    std::string xDeviceId;
    std::string xRequestId;
    // -1 from the log hook.
    float xLatency = 0;

    friend bool operator==(const ExceptionLog&, const ExceptionLog&) = default;
};

GC_JSON_FIELDS(ExceptionLog, timestamp, stackTrace, appVersion, userId, platform, deviceModel, happenOnDataVersion,
    networkInterfaceName, xDeviceId, xRequestId, xLatency)

} // namespace GameCore
