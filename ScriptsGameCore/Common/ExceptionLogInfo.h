#pragma once

#include <cstdint>
#include <vector>

#include "ScriptsGameCore/Common/ExceptionLog.h"
#include "engine/json/Json.h"

namespace GameCore {

// The persisted cache of captured exceptions: the value under "exceptions" in "Exceptions.sav".
struct ExceptionLogInfo {
    // In capture order; records of earlier runs stay until an upload of them is accepted.
    std::vector<ExceptionLog> exceptionLogs;
    // Incremented at every start of the manager, so it numbers the application runs.
    std::int64_t dataVersion = 0;
};

GC_JSON_FIELDS(ExceptionLogInfo, exceptionLogs, dataVersion)

} // namespace GameCore
