/*
 * Filters log messages, echoes them to stderr and raises them to listeners. The public helpers
 * build the text and, for errors, a stack trace, then call Write. Write echoes at once on the
 * calling thread, but hands the listener call to the engine when that thread is not the main one.
 * Filter and echo flags are atomics, as any thread may log.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <typeinfo>

#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/StackTrace.h"
#include "engine/core/TypeName.h"

namespace engine {
namespace {

std::atomic<LogType> filter {LogType::Log};
std::atomic<bool> echo {true};
std::mutex echoMutex;

bool Passes(LogType type)
{
    if (type == LogType::Exception)
        return true;
    // A lower number is more severe: with the filter at Warning (2), Error (0) and Assert (1) pass
    // and Log (3) does not.
    return static_cast<int>(type) <= static_cast<int>(filter.load());
}

void Raise(LogType type, const std::string& condition, const std::string& stackTrace)
{
    Log::MessageReceived().Invoke(condition, stackTrace, type);
}

} // namespace

const char* LogTypeName(LogType type)
{
    switch (type) {
    case LogType::Error:
        return "Error";
    case LogType::Assert:
        return "Assert";
    case LogType::Warning:
        return "Warning";
    case LogType::Log:
        return "Log";
    case LogType::Exception:
        return "Exception";
    }
    return "?";
}

Log::MessageEvent& Log::MessageReceived()
{
    // Created on first use, so code running during static initialisation can subscribe too.
    static MessageEvent event;
    return event;
}

void Log::SetFilter(LogType lowest) { filter = lowest; }
LogType Log::GetFilter() { return filter; }
void Log::SetEcho(bool on) { echo = on; }
bool Log::GetEcho() { return echo; }

void Log::Write(LogType type, std::string condition, std::string stackTrace)
{
    if (!Passes(type))
        return;
    if (echo) {
        // Held across message and trace so that output from two threads does not interleave.
        std::lock_guard lock(echoMutex);
        std::cerr << '[' << LogTypeName(type) << "] " << condition << '\n';
        // A trace given with a Warning or Log message is not echoed, but listeners still receive
        // it.
        if (!stackTrace.empty() && (type == LogType::Exception || type == LogType::Error || type == LogType::Assert))
            std::cerr << stackTrace;
        std::cerr.flush();
    }
    // With no engine running there is no queue to post to, so listeners are called directly on the
    // current thread.
    Engine* engine = Engine::HasCurrent() ? &Engine::Current() : nullptr;
    if (engine && !engine->IsMainThread()) {
        // The strings move into the closure because it runs after this call has returned.
        engine->Post([type, c = std::move(condition), s = std::move(stackTrace)] { Raise(type, c, s); });
        return;
    }
    Raise(type, condition, stackTrace);
}

void Log::Info(std::string_view message) { Write(LogType::Log, std::string(message), {}); }

void Log::Warning(std::string_view message) { Write(LogType::Warning, std::string(message), {}); }

void Log::Error(std::string_view message)
{
    // Write filters again; testing here first saves capturing a stack for a message that would be
    // dropped.
    if (!Passes(LogType::Error))
        return;
    Write(LogType::Error, std::string(message), CaptureStackTrace(1));
}

void Log::Assert(bool condition, std::string_view message)
{
    if (condition || !Passes(LogType::Assert))
        return;
    Write(LogType::Assert, std::string(message), CaptureStackTrace(1));
}

void Log::Exception(const std::exception& error)
{
    std::string condition = TypeNameOf(typeid(error)) + ": " + error.what();
    // A TracedError brings its own trace, which is used in place of one captured here.
    if (auto* traced = dynamic_cast<const TracedError*>(&error)) {
        Write(LogType::Exception, std::move(condition), traced->StackTrace());
        return;
    }
    Write(LogType::Exception, std::move(condition), CaptureStackTrace(1));
}

void Log::Exception(std::exception_ptr error)
{
    if (!error)
        return;
    // Rethrowing is how the object behind an exception_ptr is reached. A null pointer has returned
    // above, since rethrowing it is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Exception(e);
    } catch (...) {
        Write(LogType::Exception, "Unknown exception: a value that is not a std::exception was thrown",
            CaptureStackTrace(1));
    }
}

} // namespace engine
