#pragma once

#include <cstdint>
#include <string>

#include "engine/json/Json.h"

namespace GameCore {

// One record of the per-user event log; the fields in the order the file writes them.
class CustomEventData {
public:
    // A random UUID, 32 hexadecimal digits.
    std::string event_id;
    // While held: short user id + "_" + client_ts_ms. After a merge: its first part + "_" + the
    // 1-based position in the file in at least three digits.
    std::string s3_event_id;
    std::string event_name;
    // Whole seconds since 1970-01-01 UTC, despite the name.
    std::int64_t client_ts_ms = 0;
    // While held: position in the held list; after a merge: position in the file (both from 1).
    int seq = 0;
    // The event's parameters as compact JSON text.
    std::string params;
};

GC_JSON_FIELDS(CustomEventData, event_id, s3_event_id, event_name, client_ts_ms, seq, params)

} // namespace GameCore
