#pragma once
// A task started on a behaviour. It runs like a fire-and-forget task, and stops for good when the
// behaviour's object is deactivated or the behaviour is destroyed (disabling the behaviour alone does
// not stop it): its frame is then destroyed without being resumed, so its locals' destructors run and
// nothing after its current co_await ever does. A stop that comes from inside the routine itself (it
// deactivates its own object) takes effect when the routine next suspends. Each resumption runs as
// code of the behaviour (RunningCode.h): a routine that destroys its own object immediately goes on
// to its next suspension, and the object goes then. Exceptions are reported as for FireAndForget.
#include <memory>

#include "engine/async/Task.h"
#include "engine/async/detail/RootState.h"

namespace engine {

class Behaviour;

// A handle to a started routine; copies refer to the same routine. Holding one does not keep the
// routine alive, and a default Routine refers to none.
class Routine {
public:
    Routine() = default;

    // Stops the routine (see above); nothing when it has already ended.
    void Stop();
    // True until the routine completes, fails or is stopped.
    bool IsRunning() const;

private:
    friend Routine StartRoutine(Behaviour& owner, Task<void> routine);
    explicit Routine(std::weak_ptr<detail::RootState> state) : state_(std::move(state)) { }

    std::weak_ptr<detail::RootState> state_;
};

// Starts `routine` on `owner` now (it runs until its first suspension before this returns). A
// behaviour that is destroyed, disabled or on an inactive object cannot run routines: that logs an
// error and returns a Routine that is not running, and the task never runs. Throws std::logic_error
// when there is no engine.
Routine StartRoutine(Behaviour& owner, Task<void> routine);

// Stops every routine started on `owner` that is still running.
void StopAllRoutines(Behaviour& owner);

} // namespace engine
