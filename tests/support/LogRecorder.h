/*
 * Subscribes to the engine's log signal on construction and appends what arrives to a public list,
 * which tests read directly or query by type and text.
 */
#pragma once
// Every message that reaches the engine log while the recorder lives.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Connection.h"
#include "engine/core/Log.h"

namespace gctest {

struct LogEntry {
    std::string condition;
    std::string stackTrace;
    engine::LogType type;
};

class LogRecorder {
public:
    // The callback keeps `this`, so a recorder has to stay where it was built.
    LogRecorder()
        : connection_(engine::Log::MessageReceived().Connect(
            [this](const std::string& condition, const std::string& stackTrace, engine::LogType type) {
                entries.push_back({condition, stackTrace, type});
            }))
    {
    }

    std::vector<LogEntry> OfType(engine::LogType type) const
    {
        std::vector<LogEntry> out;
        std::copy_if(entries.begin(), entries.end(), std::back_inserter(out),
            [type](const LogEntry& entry) { return entry.type == type; });
        return out;
    }
    int Count(engine::LogType type) const { return static_cast<int>(OfType(type).size()); }
    bool Contains(engine::LogType type, const std::string& condition) const
    {
        // Both type and full text must match; a message that merely contains `condition` does not
        // count.
        return std::any_of(entries.begin(), entries.end(),
            [&](const LogEntry& entry) { return entry.type == type && entry.condition == condition; });
    }

    std::vector<LogEntry> entries;

private:
    // Declared after `entries`, so the list exists before the first callback and outlives the
    // connection.
    engine::Connection connection_;
};

} // namespace gctest
