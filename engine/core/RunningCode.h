#pragma once
// Code of an object that runs outside its lifecycle hooks (a routine's resumption, a timer's
// callback, a delegate bound to it, work posted through one) counts as running code of that object,
// as its hooks do: while the scope lives, DestroyImmediate of the object (or of an ancestor, or of
// the component) waits until the code has returned, so nothing frees the object under its own code.
// Main thread only; a null or destroyed owner makes a scope that does nothing.
#include "engine/core/Object.h"

namespace engine {

class RunningCode {
public:
    explicit RunningCode(Object* owner);
    RunningCode(const RunningCode&) = delete;
    RunningCode& operator=(const RunningCode&) = delete;
    ~RunningCode();

private:
    bool entered_ = false;
};

} // namespace engine
