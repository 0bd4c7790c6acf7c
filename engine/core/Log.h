#pragma once
// The engine log. Every message that passes the filter is raised through MessageReceived on the
// main thread (messages from other threads are delivered at the start of the next frame) and echoed
// to stderr unless echo is off.
#include <exception>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace engine {

// Ordered by severity as the filter reads it: Error < Assert < Warning < Log; Exception always passes.
enum class LogType { Error, Assert, Warning, Log, Exception };

const char* LogTypeName(LogType type);

class Log {
public:
    using MessageEvent = Event<const std::string& /*condition*/, const std::string& /*stackTrace*/, LogType>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    // Logs `message` as an assertion failure when `condition` is false.
    static void Assert(bool condition, std::string_view message);
    // condition = "<type name>: <what()>"; the stack trace is the throw site's for engine errors
    // (TracedError), else the logging site's.
    static void Exception(const std::exception& error);
    static void Exception(std::exception_ptr error);

    // Lowest severity passed on (default Log: everything).
    static void SetFilter(LogType lowest);
    static LogType GetFilter();
    static void SetEcho(bool echo);
    static bool GetEcho();

    static MessageEvent& MessageReceived();

    // Writes one message as given (type, text, stack trace); the single entry all the above go through.
    static void Write(LogType type, std::string condition, std::string stackTrace);
};

} // namespace engine
