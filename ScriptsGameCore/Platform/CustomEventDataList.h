#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ScriptsGameCore/Platform/CustomEventData.h"
#include "engine/json/Json.h"

namespace GameCore {

// The root of the per-user event log file (and of an upload batch). Only `version` and `events`
// change after the file was made.
class CustomEventDataList {
public:
    std::string user_id;
    // "true" or "false".
    std::string test_account;
    std::int64_t regist_time = 0;
    // The application version the events belong to.
    std::string version;
    std::int64_t session_id = 0;
    std::string device_lang;
    // Never set by the launcher; the gameplay's back end may.
    std::string player_lang;
    // Oldest first after each merge.
    std::vector<CustomEventData> events;
};

GC_JSON_FIELDS(
    CustomEventDataList, user_id, test_account, regist_time, version, session_id, device_lang, player_lang, events)

} // namespace GameCore
