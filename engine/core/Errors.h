#pragma once
// Exception types of the engine. Each captures the stack where it is constructed (the throw site),
// so the exception log can report where an error came from rather than where it was caught.
#include <stdexcept>
#include <string>

namespace engine {

class TracedError : public std::runtime_error {
public:
    explicit TracedError(const std::string& message);
    // Text of the stack at construction, one frame per line.
    const std::string& StackTrace() const noexcept { return stackTrace_; }

private:
    std::string stackTrace_;
};

// Access through a Ref (or a delegate) whose object is none or destroyed.
class NullReferenceError : public TracedError {
public:
    using TracedError::TracedError;
};

// A typed getter asked for a kind the value does not hold.
class InvalidCastError : public TracedError {
public:
    using TracedError::TracedError;
};

} // namespace engine
